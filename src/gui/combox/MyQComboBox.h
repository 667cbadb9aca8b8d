#pragma once

#include "combox/FittedComboBox.h"

class QLayout;

// A combo box whose drop-down list widens to fit its longest entry. Either a form creates it in
// place (then adoptFormLook), or it takes the place of a combo box that a form already put into
// a grid or box layout: it takes over the form box's object name, sizes, policies, style sheet
// and font, and the form box is detached and deleted:
//     ui->usbDevCBox = dev_box = new MyQComboBox(face, ui->usbDevCBox, ui->usbGridLayout);
// GUI thread only.
class MyQComboBox : public FittedComboBox
{
    Q_OBJECT

public:
    explicit MyQComboBox(QWidget *parent = nullptr, QComboBox *form_box = nullptr,
                         QLayout *layout = nullptr);

    // Emits clicked (listeners may refill the entries), then opens the list fitted to them.
    void showPopup() override;

signals:
    void clicked();
};
