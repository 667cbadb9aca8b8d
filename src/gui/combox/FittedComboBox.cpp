#include "combox/FittedComboBox.h"

#include "combox/ComboBoxTools.h"

#include <QEvent>
#include <QLineEdit>

FittedComboBox::FittedComboBox(QWidget *parent, const QFont &font)
    : QComboBox(parent), list_font(font), list_metrics(font)
{}

int FittedComboBox::calcDropDownFitWidth() const
{
    return ComboBoxTools::fitWidth(this, list_metrics);
}

void FittedComboBox::adoptFormLook()
{
    setFixedHeight(height());
    setListFont(ComboBoxTools::formFont(this), true);
}

void FittedComboBox::copyFormLook(const QComboBox *form_box)
{
    setListFont(ComboBoxTools::copyFormLook(this, form_box), true);
}

void FittedComboBox::setListFont(const QFont &font, bool apply)
{
    list_font = font;
    list_metrics = QFontMetrics(font);
    if (apply) {
        setFont(font);
        // An editable box's text field shows the same font.
        if (lineEdit() != nullptr) {
            lineEdit()->setFont(font);
        }
    }
}

void FittedComboBox::openFittedList()
{
    if (!list_has_font) {
        // The font change passed over so far: QComboBox gives the list window the font.
        list_has_font = true;
        QEvent font_change(QEvent::FontChange);
        QComboBox::changeEvent(&font_change);
    }
    ComboBoxTools::showFittedPopup(this, calcDropDownFitWidth());
}

void FittedComboBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange && !measured) {
        // No size hint to forget yet; only the list window would need the font.
        list_has_font = false;
        QWidget::changeEvent(event);
        return;
    }
    if (event->type() == QEvent::FontChange) {
        list_has_font = true;
    }
    QComboBox::changeEvent(event);
}

QSize FittedComboBox::sizeHint() const
{
    measured = true;
    return QComboBox::sizeHint();
}

QSize FittedComboBox::minimumSizeHint() const
{
    measured = true;
    return QComboBox::minimumSizeHint();
}
