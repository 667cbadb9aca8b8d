#pragma once

#include <QComboBox>
#include <QFontMetrics>

class QLayout;

// A combo box whose drop-down list widens to fit its longest entry. Built to take the place of
// a combo box that a form already put into a grid or box layout: it takes over the form box's
// object name, sizes, policies, style sheet and font, and the form box is detached and
// deleted. The caller keeps the new box under the form member's name:
//     ui->usbDevCBox = dev_box = new MyQComboBox(face, ui->usbDevCBox, ui->usbGridLayout);
// GUI thread only.
class MyQComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MyQComboBox(QWidget *parent = nullptr, QComboBox *form_box = nullptr,
                         QLayout *layout = nullptr);

    // Emits clicked (listeners may refill the entries), then opens the list fitted to them.
    void showPopup() override;
    int calcDropDownFitWidth() const;

signals:
    void clicked();

private:
    QFontMetrics font_metrics;
};
