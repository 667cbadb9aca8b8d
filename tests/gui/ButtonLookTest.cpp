#include "rf_test/ButtonLook.h"

#include <QFont>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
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

} // namespace
