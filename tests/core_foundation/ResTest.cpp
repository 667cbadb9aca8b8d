/*
 * Tests the resource helpers: the Font builders of HTML fragments, the tab and scroll bar style
 * sheets as they render on live widgets, and the Icon lookup from ids to files under the program's
 * base folder. The style sheet tests install a message handler that gathers Qt messages, so any
 * parser complaint fails them. The icon loading test copies the shipped .ico files into the base
 * folder and moves the current folder elsewhere. It then restores both, so it shows the lookup
 * depends on the base folder alone.
 */
#include "fun/FunBase.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "res/StyleSheets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Font, Fragments)
{
    const Font font;
    struct Case
    {
        QString made;
        const char *expected;
    };
    // The cases pin the defaults and the layout. Without a colour, formatColor uses black.
    // formatHtml defaults to size 3 and black, and with bold set it puts the <b> tag outside the
    // font tag. The text, including markup and a %1 placeholder, passes through untouched. Colours
    // come out as lowercase six-digit hex: QColor(200, 0, 0) gives #c80000.
    const Case cases[] = {
        {font.formatColor(QStringLiteral("abc"), QColor(0, 0, 255)),
         "<font color=#0000ff>abc</font>"},
        {font.formatColor(QStringLiteral("abc")), "<font color=#000000>abc</font>"},
        {font.formatColor(QStringLiteral("<b>x</b> %1 &lt;-:"), QColor(200, 0, 0)),
         "<font color=#c80000><b>x</b> %1 &lt;-:</font>"},
        {font.formatHtml(QStringLiteral("abc"), 4, QColor(255, 100, 0), true),
         "<b><font color=#ff6400 size=4>abc</font></b>"},
        {font.formatHtml(QStringLiteral("abc")), "<font color=#000000 size=3>abc</font>"},
        {font.formatHtml(QStringLiteral("就绪"), 5, QColor(0, 200, 0), false),
         "<font color=#00c800 size=5>就绪</font>"},
    };
    for (const Case &c : cases) {
        // The expected text is decoded as UTF-8 so that the Chinese case compares as characters
        // rather than raw bytes.
        EXPECT_EQ(c.made, QString::fromUtf8(c.expected));
    }
}

// Collects style-sheet parser complaints while a sheet is applied.
class WarningCatcher
{
public:
    // Keeps the replaced handler so the destructor can reinstall it; until then, every Qt message
    // in the process goes to the shared list.
    WarningCatcher() { previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    // A function-local static, because the handler is a plain function pointer with no object to
    // hold a list; it outlives each catcher, so tests clear it themselves.
    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }

private:
    // The message type is ignored, so debug and info output are recorded too and also count as
    // complaints.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        warnings() << message;
    }
    QtMessageHandler previous;
};

TEST(StyleSheets, TabsAreColouredByState)
{
    WarningCatcher catcher;
    // Cleared after installing, since messages from an earlier test are still in the static list.
    WarningCatcher::warnings().clear();
    QWidget central;
    // The sheet is set on the parent so the tab widget, created afterwards as its child, takes it
    // up.
    central.setStyleSheet(QString::fromUtf8(tab_widget_content));
    auto *tabs = new QTabWidget(&central);
    tabs->addTab(new QWidget, QStringLiteral("Tx"));
    tabs->addTab(new QWidget, QStringLiteral("Rx"));
    central.resize(300, 200);
    tabs->resize(300, 200);
    central.show();
    // Lets the show and style polishing run before the tab bar is grabbed, or the grab could miss
    // the sheet's colours.
    QApplication::processEvents();

    const QImage image = tabs->tabBar()->grab().toImage();
    auto colourAt = [&](int index) {
        const QRect rect = tabs->tabBar()->tabRect(index);
        // Samples 6 px in from the tab's left edge at its vertical middle, clear of the centred
        // label text.
        return QColor(image.pixel(rect.left() + 6, rect.center().y()));
    };
    // The first tab added is the current one, so index 0 shows the selected colour and index 1 the
    // unselected one.
    EXPECT_EQ(colourAt(0), QColor(120, 200, 255));
    EXPECT_EQ(colourAt(1), QColor(255, 255, 255));
    EXPECT_TRUE(WarningCatcher::warnings().isEmpty())
        << WarningCatcher::warnings().join('\n').toStdString();
}

TEST(StyleSheets, ScrollBarsAreSlimWithoutArrows)
{
    WarningCatcher catcher;
    WarningCatcher::warnings().clear();
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar bar(orientation);
        bar.setStyleSheet(QString::fromUtf8(scroll_bar_content));
        bar.setRange(0, 100);
        bar.resize(orientation == Qt::Vertical ? QSize(10, 200) : QSize(200, 10));
        bar.show();
        QApplication::processEvents();
        const QSize hint = bar.sizeHint();
        // Only the cross-axis size is checked: 10 px wide when vertical, 10 px high when
        // horizontal.
        EXPECT_EQ(orientation == Qt::Vertical ? hint.width() : hint.height(), 10);

        // The option is filled by hand because QScrollBar's initStyleOption is protected.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        for (QStyle::SubControl line : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            const QRect rect =
                bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, line, &bar);
            // An empty rect for both the add and sub line controls means the style draws no arrow
            // buttons.
            EXPECT_TRUE(rect.isEmpty()) << orientation;
        }
    }
    EXPECT_TRUE(WarningCatcher::warnings().isEmpty())
        << WarningCatcher::warnings().join('\n').toStdString();
}

TEST(Icon, PathsOfIds)
{
    const Icon icon;
    struct Case
    {
        const char *id;
        const char *path;
    };
    // Known ids map to paths that mix backslashes and slashes. An unknown id, or a bare file name
    // given in place of an id, yields an empty path.
    const Case cases[] = {
        {ICON_LOGO, "\\res/image\\logo.ico"},
        {ICON_HELP_FILE, "\\res/image\\help_file.ico"},
        {ICON_SELECT, "\\res/image\\sel.ico"},
        {ICON_LANGUAGE, "\\res/image\\language.ico"},
        {ICON_BLANK, "\\res/image\\blank.ico"},
        {"ICON_NONE", ""},
        {"logo.ico", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(icon.getIconPath(c.id), QString::fromLatin1(c.path)) << c.id;
    }
    // An unknown id gives a null icon and an empty optional for the pixmap and the image.
    EXPECT_TRUE(icon.getIcon(QStringLiteral("ICON_NONE")).isNull());
    EXPECT_FALSE(icon.getPixMap(QStringLiteral("ICON_NONE")).has_value());
    EXPECT_FALSE(icon.getImage(QStringLiteral("ICON_NONE")).has_value());
}

TEST(Icon, RealPathInsideBaseFolder)
{
    const Icon icon;
    const QString base = FunBase::getBasePath();
    struct Case
    {
        const char *path;
        const char *inside; // what follows the base folder
    };
    // Each separator becomes '/', a leading "." or "./" is dropped, and the base is prefixed.
    // ".hidden" keeps its dot, and an empty path gives the base plus "/".
    const Case cases[] = {
        {"\\res/image\\logo.ico", "/res/image/logo.ico"},
        {"/res/file", "/res/file"},
        {".\\res\\file\\a.pdf", "/res/file/a.pdf"},
        {"./a", "/a"},
        {"res/file", "/res/file"},
        {".hidden", "/.hidden"},
        {"", "/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(icon.getRealPath(QString::fromLatin1(c.path)), base + QLatin1String(c.inside))
            << c.path;
    }
}

// The shipped icons are found in the base folder whatever the current folder is.
TEST(Icon, LoadsShippedFilesFromBaseFolder)
{
    const Icon icon;
    const QString shipped = QStringLiteral(RFTOOL_SOURCE_DIR "/res/image");
    const QString image_dir = icon.getRealPath(icon.icon_path);
    const QString res_dir = icon.getRealPath(QStringLiteral("res"));
    // Remembers whether res existed, so the cleanup removes the folder only if this test made it.
    const bool made_res_dir = !QFileInfo::exists(res_dir);
    ASSERT_TRUE(QDir().mkpath(image_dir));
    QStringList copied;
    for (const QString &name : QDir(shipped).entryList({QStringLiteral("*.ico")}, QDir::Files)) {
        const QString target = image_dir + QLatin1Char('/') + name;
        // Existing files are never overwritten, and only the files copied here are deleted at the
        // end.
        if (!QFile::exists(target) && QFile::copy(shipped + QLatin1Char('/') + name, target)) {
            copied << target;
        }
    }
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString previous = QDir::currentPath();
    // In an empty temporary folder, any lookup relative to the current folder would find nothing.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    for (const char *id : {ICON_LOGO, ICON_HELP_FILE, ICON_SELECT, ICON_LANGUAGE, ICON_BLANK}) {
        const auto pixmap = icon.getPixMap(id);
        ASSERT_TRUE(pixmap.has_value()) << id;
        EXPECT_EQ(pixmap->size(), QSize(64, 64)) << id;
        const auto image = icon.getImage(id);
        ASSERT_TRUE(image.has_value()) << id;
        EXPECT_TRUE(image->hasAlphaChannel()) << id;
        EXPECT_FALSE(icon.getIcon(id).isNull()) << id;
    }

    // The current folder is restored before cleanup, while the temporary folder still exists.
    QDir::setCurrent(previous);
    for (const QString &file : copied) {
        QFile::remove(file);
    }
    if (made_res_dir) {
        QDir(res_dir).removeRecursively();
    }
}

} // namespace
