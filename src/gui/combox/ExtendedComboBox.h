#pragma once

#include "combox/FittedComboBox.h"

#include <QStringList>

class QCompleter;
class QLayout;
class QSortFilterProxyModel;

// An editable combo box for long lists: typing filters the completer's list to the entries
// that contain the typed text in any case, Enter selects the best entry, and the box always
// ends on one of its entries (typed text is never added). Its drop-down list widens to fit the
// longest entry. A form creates it in place (then adoptFormLook), or it takes the place of a
// form's combo box like MyQComboBox:
//     ui->bluetoothTxChCbx = tx_ch = new ExtendedComboBox(face, 12, ui->bluetoothTxChCbx,
//                                                         ui->bluetoothTxTabLayout);
// GUI thread only.
class ExtendedComboBox : public FittedComboBox
{
    Q_OBJECT

public:
    explicit ExtendedComboBox(QWidget *parent = nullptr, int font_size = 12,
                              QComboBox *form_box = nullptr, QLayout *layout = nullptr);
    // QWidget's destructor clears the focus, which reports a focus change; this box must no
    // longer hear it by then.
    ~ExtendedComboBox() override;

    void showPopup() override;

    // Keep the filter and the completer on the box's model and column.
    void setModel(QAbstractItemModel *model);
    void setModelColumn(int visible_column);

    // Entries that matched the last non-empty search text, in model order.
    const QStringList &findListItem() const { return find_list_item; }
    QCompleter *boxCompleter() const { return completer; }

    // The entry a text typed into the field names: the entry with that text, else the one
    // whose first word it is ("2426" for "2426 MHz"), both in any case; -1 when none.
    int findNamedEntry(const QString &text) const;

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findTextChanged(const QString &text);
    void on_completer_activated(const QString &text);
    void selectSearchTarget();
    // Leaving the field ends on an entry: the one the typed text names, else the current one,
    // so the field always shows what is in use.
    void focusLeft(QWidget *old_widget, QWidget *new_widget);

    QSortFilterProxyModel *pFilterModel = nullptr;
    QCompleter *completer = nullptr;
    QStringList find_list_item;
};
