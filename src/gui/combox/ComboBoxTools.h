#pragma once

#include <QFont>

class QComboBox;
class QFontMetrics;
class QLayout;

// What the tool's combo boxes share: taking over a combo box that a form has already placed
// in a layout, and opening a drop-down list wide enough for the longest entry. GUI thread only.
class ComboBoxTools final
{
public:
    ComboBoxTools() = delete;

    // True for the layouts a form box can be replaced in: grid, vertical and horizontal boxes.
    static bool canReplaceIn(const QLayout *layout);

    // Gives box the form box's object name, sizes, policies and style sheet, fixes its height
    // to the form box's current height and returns the form box's font with its pixel size set
    // to that font's line height (the caller applies it).
    static QFont copyFormLook(QComboBox *box, const QComboBox *form_box);

    // The form box's font with its pixel size set to that font's line height.
    static QFont formFont(const QComboBox *form_box);

    // Puts box into form_box's cell or slot of layout (searched recursively), takes form_box
    // out, detaches it from its parent and deletes it once control returns to the event loop.
    // False, and nothing changed, when form_box is not in layout.
    static bool replaceInLayout(QLayout *layout, QComboBox *form_box, QComboBox *box);

    // Widest entry text followed by two blanks, plus 20 pixels; 0 for an empty box.
    static int fitWidth(const QComboBox *box, const QFontMetrics &metrics);

    // Opens box's list at least fit_width wide, then lets the box return to its layout width.
    static void showFittedPopup(QComboBox *box, int fit_width);
};
