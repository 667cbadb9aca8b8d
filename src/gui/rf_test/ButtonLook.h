#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QStyle>

#include <map>

class QPushButton;

// The look of a push button that changes with the state it shows (text colour, text, icon),
// set without a style sheet. A style sheet per state re-polishes the button and hands the style
// a new palette at each change, and the style caches the button's images by palette, so every
// change would add images to the pixmap cache. Here the button paints itself with one palette
// per colour, made once, and one icon per standard icon. GUI thread only.
class ButtonLook final : public QObject
{
public:
    // Text colour, text and standard icon of button; the media icons are those Qt's own styles
    // draw, whatever the desktop's icon theme.
    static void show(QPushButton *button, const QColor &text_color, const QString &text,
                     QStyle::StandardPixmap icon);
    // The text colour shown; invalid before the first show.
    static QColor textColor(const QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonLook(QPushButton *button);
    static ButtonLook *of(QPushButton *button);
    const QPalette &paletteFor(const QColor &color);
    void paint();

    QPushButton *const button;
    QColor color;
    // By colour; made from the button's own palette, so made again when that changes.
    std::map<QRgb, QPalette> palettes;
};
