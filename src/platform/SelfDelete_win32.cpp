/*
 * Hands the quoted script path to the shell's open verb with empty parameters, the script's folder
 * as working folder and a hidden window.
 */
#include "SelfDelete.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace platform {

bool startSelfDelete(const QString &script_path)
{
    // Quoted so a path with spaces reaches the shell as one file name.
    const QString quoted =
        QLatin1Char('"') + QDir::toNativeSeparators(script_path) + QLatin1Char('"');
    const std::wstring folder =
        QDir::toNativeSeparators(QFileInfo(script_path).absolutePath()).toStdWString();
    const HINSTANCE started = ShellExecuteW(
        nullptr, L"open", reinterpret_cast<LPCWSTR>(quoted.utf16()), L"", folder.c_str(), SW_HIDE);
    // ShellExecute reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(started) > 32;
}

} // namespace platform
