#include "Platform.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

namespace platform {

namespace {

// CREATE_NO_WINDOW: a console program gets no console window.
constexpr DWORD no_window_flag = 0x08000000;

QString windowsFolder()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? QString::fromWCharArray(buffer, int(length))
                                           : QString();
}

// The system's text for an error code, without its line end.
QString systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    const QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                                    : QStringLiteral("error %1").arg(code);
    LocalFree(buffer);
    return text;
}

// Starts a command line without a console window and waits up to timeout_ms.
// application, when not empty, is the full path of the program, so that no
// search of the current folder can pick up a planted file of the same name.
// Returns false when the process could not be started; exit_code is -1 unless
// the process ended in time.
bool startHiddenAndWait(const QString &application, const QString &command_line, DWORD timeout_ms,
                        int *exit_code)
{
    *exit_code = -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const std::wstring app = application.toStdWString();
    std::wstring line = command_line.toStdWString(); // CreateProcessW may write to it
    if (!CreateProcessW(application.isEmpty() ? nullptr : app.c_str(), line.data(), nullptr,
                        nullptr, FALSE, no_window_flag, nullptr, nullptr, &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    if (WaitForSingleObject(info.hProcess, timeout_ms) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(info.hProcess, &code)) {
            *exit_code = static_cast<int>(code);
        }
    }
    CloseHandle(info.hProcess);
    return true;
}

} // namespace

bool openWithDefaultApp(const QString &path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const HINSTANCE result =
        ShellExecuteW(nullptr, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool startProgram(const QString &program, const QString &working_dir)
{
    const std::wstring file = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(working_dir).toStdWString();
    const HINSTANCE result =
        ShellExecuteW(nullptr, nullptr, file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool showInFileManager(const QString &path)
{
    // explorer reads "/select," and the quoted path itself, not by the C runtime
    // rules; a Windows path cannot hold a quote.
    const QString explorer = windowsFolder() + QStringLiteral("\\explorer.exe");
    const QString line = QLatin1Char('"') + explorer + QStringLiteral("\" /select,\"") +
                         QDir::toNativeSeparators(path) + QLatin1Char('"');
    int exit_code = -1;
    // explorer hands the request to the running shell and ends; its exit code
    // carries no meaning.
    return startHiddenAndWait(explorer, line, 10000, &exit_code);
}

int runHiddenAndWait(const QString &program, const QStringList &arguments)
{
    const QString native = QDir::toNativeSeparators(program);
    const QString application = QFileInfo(program).isAbsolute() ? native : QString();
    int exit_code = -1;
    startHiddenAndWait(application, windowsCommandLine(native, arguments), INFINITE, &exit_code);
    return exit_code;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    if (error != nullptr) {
        *error = systemMessage(GetLastError());
    }
    return false;
}

bool raiseWindowByTitle(const QString &title)
{
    if (title.isEmpty()) {
        return false;
    }
    const std::wstring text = title.toStdWString();
    const HWND window = FindWindowW(nullptr, text.c_str());
    if (window == nullptr) {
        return false;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE);
    return true;
}

} // namespace platform
