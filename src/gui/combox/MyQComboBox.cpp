#include "combox/MyQComboBox.h"

#include "combox/ComboBoxTools.h"

#include <QLayout>

namespace {

QFont measureFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(12);
    return font;
}

} // namespace

MyQComboBox::MyQComboBox(QWidget *parent, QComboBox *form_box, QLayout *layout)
    : QComboBox(parent), font_metrics(measureFont())
{
    if (form_box == nullptr) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return;
    }
    if (!ComboBoxTools::canReplaceIn(layout)) {
        return;
    }
    const QFont font = ComboBoxTools::copyFormLook(this, form_box);
    setFont(font);
    font_metrics = QFontMetrics(font);
    ComboBoxTools::replaceInLayout(layout, form_box, this);
}

void MyQComboBox::showPopup()
{
    emit clicked();
    ComboBoxTools::showFittedPopup(this, calcDropDownFitWidth());
}

int MyQComboBox::calcDropDownFitWidth() const
{
    return ComboBoxTools::fitWidth(this, font_metrics);
}
