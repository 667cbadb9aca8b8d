#pragma once

#include <QString>
#include <QStringList>

// Operating-system services behind one interface: the desktop shell, hidden
// processes, replacing a file and bringing a window to the front. The Windows
// source uses the Win32 API; the POSIX source does the same job the Linux way.
// Every function takes paths and arguments as separate values: nothing is ever
// handed to a command shell. All functions may be called from any thread
// except raiseWindowByTitle (GUI thread).
namespace platform {

// Opens an absolute path the way a double-click in the file manager would: a
// document in its associated program, a folder in the file manager. Does not
// wait. Returns whether the opener could be started.
// Windows: ShellExecuteW with the default verb, shown normally.
// Linux: "xdg-open <path>" started detached.
bool openWithDefaultApp(const QString &path);

// Starts a program (absolute path) with no arguments in working_dir, without
// waiting for it. Returns whether it started.
// Windows: ShellExecuteW with the default verb, that folder, shown normally.
// Linux: the program executed directly (no desktop opener, no shell); false
// when it cannot be executed (missing, no execute bit, no interpreter).
bool startProgram(const QString &program, const QString &working_dir);

// Shows an existing file or folder (absolute path) selected in the file manager.
// Windows: explorer.exe /select,"path" without a console window.
// Linux: the org.freedesktop.FileManager1.ShowItems D-Bus call through gdbus
// (or dbus-send); when no file manager answers, xdg-open of the containing folder.
bool showInFileManager(const QString &path);

// Starts program with arguments without a console window, waits until it ends
// and returns its exit code, or -1 when it could not be started or crashed.
// Its output is discarded.
int runHiddenAndWait(const QString &program, const QStringList &arguments);

// Moves the file from over to, replacing to when it exists, in one step: a reader sees
// either the old or the whole new file. The data of from reaches the disk first. False, with
// the reason in error when given, when nothing was moved.
// Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
// Linux: fsync of from, then rename(2).
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);

// Brings a top-level window with exactly this title to the front without
// leaving it on top. Windows: FindWindowW, ShowWindow(SW_SHOWNORMAL) and
// SetWindowPos topmost then not topmost. Linux: there is no portable way to
// raise another client's window across X11 and Wayland, so it returns false;
// windows of this process are found through Qt by the caller instead.
bool raiseWindowByTitle(const QString &title);

// The command line that makes a Windows program built on the Microsoft C runtime
// see exactly these arguments (CommandLineToArgvW / argv parsing rules).
// Shared by both sources so that it is tested everywhere.
QString windowsCommandLine(const QString &program, const QStringList &arguments);

// One argument quoted by the same rules.
QString windowsQuoteArgument(const QString &argument);

} // namespace platform
