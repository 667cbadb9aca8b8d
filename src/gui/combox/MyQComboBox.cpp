/*
 * A combo box that measures its list in a fixed 12 px Times New Roman font. It either stands alone
 * with an expanding width or replaces a form's box in a grid or box layout.
 */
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
    : FittedComboBox(parent, measureFont())
{
    if (form_box == nullptr) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return;
    }
    // With any other layout, the box keeps its own look and the form box stays.
    if (!ComboBoxTools::canReplaceIn(layout)) {
        return;
    }
    copyFormLook(form_box);
    ComboBoxTools::replaceInLayout(layout, form_box, this);
}

void MyQComboBox::showPopup()
{
    emit clicked();
    openFittedList();
}
