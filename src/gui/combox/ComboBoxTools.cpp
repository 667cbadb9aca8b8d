/*
 * Static helpers that let a replacement combo box take over a combo box a form already built, and
 * open a drop-down list wider than the box. copyFormLook copies the form box's look and returns a
 * font for the caller to apply. replaceInLayout then swaps the boxes in a grid or box layout and
 * disposes of the form box. fitWidth measures the widest entry, and showFittedPopup widens the box
 * only while the list opens, then restores its width limits.
 */
#include "combox/ComboBoxTools.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>

#include <algorithm>

bool ComboBoxTools::canReplaceIn(const QLayout *layout)
{
    return qobject_cast<const QGridLayout *>(layout) != nullptr ||
           qobject_cast<const QBoxLayout *>(layout) != nullptr;
}

QFont ComboBoxTools::copyFormLook(QComboBox *box, const QComboBox *form_box)
{
    box->setObjectName(form_box->objectName());
    box->setMinimumContentsLength(form_box->minimumContentsLength());
    box->setSizePolicy(form_box->sizePolicy());
    box->setMaximumSize(form_box->maximumSize());
    box->setMinimumSize(form_box->minimumSize());
    box->setSizeAdjustPolicy(form_box->sizeAdjustPolicy());
    box->setStyleSheet(form_box->styleSheet());
    // Sets both minimum and maximum height, so it overrides the height part of the sizes copied
    // just above.
    box->setFixedHeight(form_box->height());
    return formFont(form_box);
}

QFont ComboBoxTools::formFont(const QComboBox *form_box)
{
    QFont font = form_box->font();
    // The pixel size becomes the font's full line height; for example, a font whose metrics give a
    // 17 px line height is returned at 17 px.
    font.setPixelSize(QFontMetrics(form_box->font()).height());
    return font;
}

bool ComboBoxTools::replaceInLayout(QLayout *layout, QComboBox *form_box, QComboBox *box)
{
    if (layout == nullptr || !canReplaceIn(layout)) {
        return false;
    }
    // replaceWidget returns null when form_box is not found in the layout, and then nothing has
    // been changed.
    QLayoutItem *old_item = layout->replaceWidget(form_box, box);
    if (old_item == nullptr) {
        return false;
    }
    // The layout hands the removed item to the caller, so it is deleted here.
    delete old_item;
    form_box->setParent(nullptr);
    // Detached first so it leaves the window at once, but deleted later so events and callers
    // still using it finish first.
    form_box->deleteLater();
    return true;
}

int ComboBoxTools::fitWidth(const QComboBox *box, const QFontMetrics &metrics)
{
    // Starting at -1 tells an empty box apart from a box whose entries all measure 0.
    int widest = -1;
    for (int i = 0; i < box->count(); ++i) {
        widest =
            std::max(widest, metrics.horizontalAdvance(box->itemText(i) + QStringLiteral("  ")));
    }
    // If the widest text plus two blanks measures 80 px, the result is 100.
    return widest < 0 ? 0 : widest + 20;
}

void ComboBoxTools::showFittedPopup(QComboBox *box, int fit_width)
{
    // setFixedWidth overwrites both limits, so they are saved here and restored after the list
    // opens.
    const int min_width = box->minimumWidth();
    const int max_width = box->maximumWidth();
    if (box->width() < fit_width) {
        box->setFixedWidth(fit_width);
    }
    // The list opens at least as wide as the box; the box then goes back to its layout width
    // while the open list keeps the fitted width.
    box->QComboBox::showPopup();
    box->setMinimumWidth(min_width);
    box->setMaximumWidth(max_width);
}
