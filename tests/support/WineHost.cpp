/*
 * Maps a path to its host form under Wine by calling kernel32's wine_get_unix_file_name when it is
 * found; elsewhere the path comes back unchanged.
 */
#include "WineHost.h"

#include <QDir>

#ifdef _WIN32
#include <windows.h>
#endif

namespace WineHost {

QString path(const QString &path)
{
#ifdef _WIN32
    // Wine's kernel32 exports this; Windows' does not.
    using UnixName = char *(__cdecl *)(const wchar_t *);
    const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name != nullptr) {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        if (char *name = unix_name(native.c_str())) {
            const QString host = QString::fromUtf8(name);
            // The returned name is heap memory that the caller frees with HeapFree.
            HeapFree(GetProcessHeap(), 0, name);
            return host;
        }
    }
#endif
    return path;
}

} // namespace WineHost
