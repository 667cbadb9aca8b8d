#include "rf_test/ButtonLook.h"

#include "fun/Fun.h"

#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The option QPushButton paints itself with; its initStyleOption is protected.
struct ButtonOption : QPushButton
{
    static void init(const QPushButton *button, QStyleOptionButton *option)
    {
        (button->*(&ButtonOption::initStyleOption))(option);
    }
};

// The media icons Qt's own styles draw when the icon theme has none (16 and 32 px), read from
// Qt's resources: the same picture on every desktop, without the icon theme's lookup, which
// costs the start-up more than the rest of the buttons' looks. Any other icon, or a Qt without
// these resources, is asked of the style.
QIcon mediaIcon(QStyle::StandardPixmap icon)
{
    static const std::map<QStyle::StandardPixmap, QString> names = {
        {QStyle::SP_MediaPlay, QStringLiteral("media-play")},
        {QStyle::SP_MediaStop, QStringLiteral("media-stop")},
        {QStyle::SP_MediaPause, QStringLiteral("media-pause")},
    };
    const auto name = names.find(icon);
    if (name == names.end()) {
        return Fun::getStyleIcon(icon);
    }
    QIcon made;
    for (const int size : {16, 32}) {
        const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                 .arg(name->second)
                                 .arg(size);
        if (!QFile::exists(file)) {
            return Fun::getStyleIcon(icon);
        }
        made.addFile(file, QSize(size, size));
    }
    return made;
}

const QIcon &standardIcon(QStyle::StandardPixmap icon)
{
    static std::map<QStyle::StandardPixmap, QIcon> made;
    auto it = made.find(icon);
    if (it == made.end()) {
        it = made.emplace(icon, mediaIcon(icon)).first;
    }
    return it->second;
}

const char *const LOOK_NAME = "buttonLook";

} // namespace

ButtonLook::ButtonLook(QPushButton *button) : QObject(button), button(button)
{
    setObjectName(QString::fromLatin1(LOOK_NAME));
    button->installEventFilter(this);
}

ButtonLook *ButtonLook::of(QPushButton *button)
{
    auto *look =
        button->findChild<ButtonLook *>(QString::fromLatin1(LOOK_NAME), Qt::FindDirectChildrenOnly);
    return look != nullptr ? look : new ButtonLook(button);
}

void ButtonLook::show(QPushButton *button, const QColor &text_color, const QString &text,
                      QStyle::StandardPixmap icon)
{
    ButtonLook *look = of(button);
    if (look->color != text_color) {
        look->color = text_color;
        button->update();
    }
    button->setText(text);
    button->setIcon(standardIcon(icon));
}

QColor ButtonLook::textColor(const QPushButton *button)
{
    const auto *look =
        button->findChild<ButtonLook *>(QString::fromLatin1(LOOK_NAME), Qt::FindDirectChildrenOnly);
    return look != nullptr ? look->color : QColor();
}

const QPalette &ButtonLook::paletteFor(const QColor &text_color)
{
    auto it = palettes.find(text_color.rgba());
    if (it == palettes.end()) {
        QPalette palette = button->palette();
        // Every group, as a style sheet's colour does: a disabled button keeps it.
        palette.setColor(QPalette::All, QPalette::ButtonText, text_color);
        it = palettes.emplace(text_color.rgba(), palette).first;
    }
    return it->second;
}

void ButtonLook::paint()
{
    QStylePainter painter(button);
    QStyleOptionButton option;
    ButtonOption::init(button, &option);
    const QPalette::ColorGroup group = option.palette.currentColorGroup();
    option.palette = paletteFor(color);
    option.palette.setCurrentColorGroup(group);
    painter.drawControl(QStyle::CE_PushButton, option);
}

bool ButtonLook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button) {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
            palettes.clear();
        } else if (event->type() == QEvent::Paint && color.isValid()) {
            paint();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
