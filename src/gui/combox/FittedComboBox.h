#pragma once

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>

// What the tool's combo boxes share: a drop-down list that opens wide enough for the longest
// entry, the look taken from a form (the form's font with its line height as pixel size, the
// form's height fixed), and no list window built for font changes before anything measured
// the box: QComboBox builds the window to pass a new font on, which would cost every box a
// whole list window while the form is being set up. The list takes the font when it opens.
// GUI thread only.
class FittedComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The width the list opens with: the widest entry, measured in the box's list font.
    int calcDropDownFitWidth() const;

    // For a box a form created in its place: fixes its height and gives it the form's font
    // with the line height as pixel size, the look a replacement takes from a form box.
    void adoptFormLook();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FittedComboBox(QWidget *parent, const QFont &list_font);

    // Takes over the form box's look (see ComboBoxTools::copyFormLook) and the font.
    void copyFormLook(const QComboBox *form_box);
    // The font the box, its text field and its list show; applied to the box and the text
    // field when apply is set.
    void setListFont(const QFont &font, bool apply);
    const QFont &listFont() const { return list_font; }

    // Opens the list at its fitted width, giving the list window the box's font first.
    void openFittedList();

    void changeEvent(QEvent *event) override;

private:
    QFont list_font;
    QFontMetrics list_metrics;
    // Whether a size hint was computed (and cached by QComboBox) since the box was made.
    mutable bool measured = false;
    // Whether the list window has the box's current font.
    bool list_has_font = true;
};
