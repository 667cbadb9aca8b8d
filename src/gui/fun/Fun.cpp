#include "fun/Fun.h"

#include "Platform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// Clears the dialog guard however the dialog call is left.
class GuardReset
{
public:
    explicit GuardReset(bool &state) : state_(state) {}
    ~GuardReset() { state_ = false; }
    GuardReset(const GuardReset &) = delete;
    GuardReset &operator=(const GuardReset &) = delete;

private:
    bool &state_;
};

} // namespace

QIcon Fun::getStyleIcon(int index)
{
    QStyle *style = QApplication::style();
    if (style == nullptr || index < 0 || index > static_cast<int>(QStyle::SP_LineEditClearButton)) {
        return QIcon();
    }
    // Each lookup searches the icon theme's folders; the buttons ask again on every state
    // change. The cache is dropped when the application's style changes.
    static QHash<int, QIcon> cache;
    static const QStyle *cached_style = nullptr;
    if (cached_style != style) {
        cache.clear();
        cached_style = style;
    }
    auto it = cache.find(index);
    if (it == cache.end()) {
        it = cache.insert(index, style->standardIcon(static_cast<QStyle::StandardPixmap>(index)));
    }
    return *it;
}

QScreen *Fun::getCurrentScreen()
{
    const QPoint position = QCursor::pos();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(position)) {
            return screen;
        }
    }
    return nullptr;
}

std::optional<QRect> Fun::getCurrentScreenRect()
{
    const QScreen *screen = getCurrentScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    return screen->geometry();
}

QString Fun::getOpenFile(const FileTypes &types, const QString &title, const QString &folder)
{
    return runFileDialog(DialogKind::Open, types, QString(), title, folder);
}

QString Fun::getSaveFile(const FileTypes &types, const QString &name, const QString &title,
                         const QString &folder)
{
    return runFileDialog(DialogKind::Save, types, name, title, folder);
}

bool Fun::findAndSetDlgTopView(const QString &title)
{
    if (title.isEmpty()) {
        return false;
    }
    // Qt's own dialogs are widgets of this process; native ones are found by the platform.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && widget->windowTitle() == title) {
            widget->showNormal();
            widget->raise();
            widget->activateWindow();
            return true;
        }
    }
    return platform::raiseWindowByTitle(title);
}

QString Fun::makeNameFilter(const FileTypes &types)
{
    if (types.isEmpty()) {
        return QStringLiteral("All Files (*)");
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList filters;
    for (const auto &type : types) {
        QStringList patterns = type.second.split(blanks, Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern.startsWith(QLatin1Char('.'))) {
                pattern.prepend(QLatin1Char('*'));
            }
        }
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        filters << type.first + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString Fun::initialFolder(const QString &folder)
{
    if (folder.isEmpty()) {
        return QDir::currentPath();
    }
    const QFileInfo info(folder);
    return info.isFile() ? info.absolutePath() : folder;
}

QString Fun::runFileDialog(DialogKind kind, const FileTypes &types, const QString &name,
                           const QString &title, const QString &folder)
{
    if (open_or_save_state) {
        if (!findAndSetDlgTopView(open_or_save_title)) {
            open_or_save_state = false;
        }
        return QString();
    }
    open_or_save_state = true;
    GuardReset reset(open_or_save_state);
    // With no title the dialog shows its default one, which is remembered so that
    // it can be found again: the Windows dialog's on a Chinese system, Qt's own
    // (under its translation) elsewhere.
    open_or_save_title = title;
    if (title.isEmpty()) {
#ifdef Q_OS_WIN
        open_or_save_title =
            kind == DialogKind::Open ? QStringLiteral("打开") : QStringLiteral("另存为");
#else
        open_or_save_title =
            kind == DialogKind::Open ? QFileDialog::tr("Open") : QFileDialog::tr("Save As");
#endif
    }
    const QString start = initialFolder(folder);
    const bool open = kind == DialogKind::Open;
    const QString proposed = open || name.isEmpty() ? start : QDir(start).filePath(name);
    QFileDialog dialog(nullptr, title, proposed, makeNameFilter(types));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // exec() would make the dialog application-modal; shown without modality and waited for
    // in a local loop, it leaves the main window usable, the guard keeping it single.
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    file_dialog = &dialog;
    dialog.show();
    loop.exec();
    file_dialog = nullptr;
    const QStringList chosen = dialog.selectedFiles();
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty()) {
        return QString();
    }
    return chosen.first();
}

void Fun::closeFileDialog()
{
    if (!file_dialog.isNull()) {
        file_dialog->reject();
    }
}
