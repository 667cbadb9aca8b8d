#include "rf_test/ButtonLook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

// The palettes the style is given to draw push buttons with: the style caches button images by
// palette, so each new one adds images to the pixmap cache.
class PaletteRecorder final : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_PushButton) {
            keys.insert(option->palette.cacheKey());
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable std::set<qint64> keys;
};

bool showsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// Looks shown again and again, enabled and disabled: each paints its text in its colour, and the
// style only ever sees one palette per colour.
TEST(ButtonLook, EachLookPaintsItsColourFromOnePalette)
{
    struct Look
    {
        QColor colour;
        QString text;
        QStyle::StandardPixmap icon;
    };
    const Look looks[] = {
        {QColor(0, 200, 0), QStringLiteral("Start"), QStyle::SP_MediaPlay},
        {QColor(255, 100, 0), QStringLiteral("Runing ..."), QStyle::SP_MediaStop},
        {QColor(200, 0, 0), QStringLiteral("Stop"), QStyle::SP_MediaPause},
    };
    PaletteRecorder style;
    QWidget window;
    auto *button = new QPushButton(&window);
    button->setStyle(&style);
    button->setFont(QFont(button->font().family(), 28, QFont::Bold));
    button->resize(300, 80);
    EXPECT_FALSE(ButtonLook::textColor(button).isValid());
    window.show();
    for (int round = 0; round < 4; ++round) {
        button->setEnabled(round % 2 == 0);
        for (const Look &look : looks) {
            SCOPED_TRACE(testing::Message() << round << " " << look.text.toStdString());
            ButtonLook::show(button, look.colour, look.text, look.icon);
            EXPECT_EQ(ButtonLook::textColor(button), look.colour);
            EXPECT_EQ(button->text(), look.text);
            EXPECT_TRUE(showsColour(button->grab().toImage(), look.colour));
        }
    }
    // Enabled and disabled share a palette (its colour groups tell them apart).
    EXPECT_EQ(style.keys.size(), std::size(looks));
}

// An icon theme that has the media icons (a red square each) does not change the buttons': they
// show the pictures Qt's own style draws, on every desktop.
TEST(ButtonLook, MediaIconsDoNotDependOnTheIconTheme)
{
    const QStringList paths_before = QIcon::themeSearchPaths();
    const QString theme_before = QIcon::themeName();
    QTemporaryDir dir;
    const QDir theme(dir.filePath(QStringLiteral("red")));
    ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/actions")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=red\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char *name :
         {"media-playback-start", "media-playback-stop", "media-playback-pause"}) {
        ASSERT_TRUE(red.save(theme.filePath(QStringLiteral("16x16/actions/%1.png").arg(name))));
    }
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("red"));

    const QImage themed = QApplication::style()
                              ->standardIcon(QStyle::SP_MediaPlay)
                              .pixmap(16, 16)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(themed.pixelColor(8, 8), QColor(Qt::red)) << "the theme is in use";
    QPushButton button;
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_MediaPlay, QStyle::SP_MediaStop, QStyle::SP_MediaPause}) {
        ButtonLook::show(&button, Qt::black, QStringLiteral("Start"), icon);
        const QImage shown = button.icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(shown.isNull());
        EXPECT_FALSE(showsColour(shown, Qt::red)) << icon;
    }
    QIcon::setThemeName(theme_before);
    QIcon::setThemeSearchPaths(paths_before);
}

} // namespace
