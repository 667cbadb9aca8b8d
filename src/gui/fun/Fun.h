#pragma once

#include "fun/FunBase.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QFileDialog;
class QScreen;
class QWidget;

// The widget-side utilities: standard icons, the screen under the mouse and the
// open/save dialogs with their guard against a second dialog. One instance lives
// in gol::fun; GUI thread only.
class Fun : public FunBase
{
public:
    // (label, pattern) pairs; a pattern written as an extension (".ini") filters
    // that extension, blanks separate several patterns.
    using FileTypes = QList<QPair<QString, QString>>;

    QWidget *main_face = nullptr;    // the main window; not read here
    bool open_or_save_state = false; // a file dialog of this tool is open
    QString open_or_save_title;      // that dialog's window title

    // The current style's standard icon QStyle::StandardPixmap(index); a null
    // icon for an index outside the enumeration.
    static QIcon getStyleIcon(int index);

    // The first screen whose geometry holds the mouse pointer, or none.
    static QScreen *getCurrentScreen();
    static std::optional<QRect> getCurrentScreenRect();

    // The open/save dialogs: no owner window and no modality, so the main window stays
    // usable; each call waits for its dialog in a local event loop.
    // While one is open, a further request raises it and returns "".
    // folder: the folder to start in, or an existing file whose folder is used;
    // the current folder when empty. Return the chosen path or "" on cancel.
    QString getOpenFile(const FileTypes &types = {}, const QString &title = {},
                        const QString &folder = {});
    QString getSaveFile(const FileTypes &types = {}, const QString &name = {},
                        const QString &title = {}, const QString &folder = {});

    // Cancels the open file dialog, if any (the main window is closing).
    void closeFileDialog();

    // Raises a visible top-level window of this process with exactly this title,
    // or else asks the platform for one of another process; false when none.
    bool findAndSetDlgTopView(const QString &title);

    // The Qt name filter for the file types: "label (*.ini);;All Files (*)".
    static QString makeNameFilter(const FileTypes &types);
    // The folder a dialog starts in, by the rule of getOpenFile.
    static QString initialFolder(const QString &folder);

private:
    enum class DialogKind
    {
        Open,
        Save
    };
    QPointer<QFileDialog> file_dialog;

    QString runFileDialog(DialogKind kind, const FileTypes &types, const QString &name,
                          const QString &title, const QString &folder);
};
