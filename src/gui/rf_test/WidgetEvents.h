#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTabWidget>

// How the test panels connect their settings widgets to their handlers. Each set*Event
// disconnects the handler (ignored when it is not connected) and, when asked, connects it
// again, so a handler is connected exactly once however often it is called. The show*
// operations are the setters' pattern: put a value into the widget with its handler
// disconnected, then connect the handler, so that only user actions reach the handlers and
// the first setter call is what connects them:
//
//   void Panel::setTxChCbx(int index)
//   {
//       WidgetEvents::showComboBoxIndex(tx_ch_box, this, &Panel::txChCbxChanged, index);
//   }
//
// Handlers: combo box and tab widget (int index), line edit (const QString &text) plus an
// editingFinished handler (), check box (bool checked, from clicked). GUI thread only.
class WidgetEvents final
{
public:
    WidgetEvents() = delete;

    template <class Receiver>
    static void setTabWidgeEvent(QTabWidget *tab, Receiver *receiver,
                                 void (Receiver::*handler)(int), bool connect)
    {
        QObject::disconnect(tab, &QTabWidget::currentChanged, receiver, handler);
        if (connect) {
            QObject::connect(tab, &QTabWidget::currentChanged, receiver, handler);
        }
    }

    template <class Receiver>
    static void setComboBoxEvent(QComboBox *box, Receiver *receiver, void (Receiver::*handler)(int),
                                 bool connect)
    {
        QObject::disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), receiver,
                            handler);
        if (connect) {
            QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), receiver,
                             handler);
        }
    }

    template <class Receiver>
    static void setLineEditEvent(QLineEdit *edit, Receiver *receiver,
                                 void (Receiver::*changed)(const QString &),
                                 void (Receiver::*finished)(), bool connect)
    {
        QObject::disconnect(edit, &QLineEdit::textChanged, receiver, changed);
        QObject::disconnect(edit, &QLineEdit::editingFinished, receiver, finished);
        if (connect) {
            QObject::connect(edit, &QLineEdit::textChanged, receiver, changed);
            QObject::connect(edit, &QLineEdit::editingFinished, receiver, finished);
        }
    }

    template <class Receiver>
    static void setCheckBoxEvent(QAbstractButton *box, Receiver *receiver,
                                 void (Receiver::*handler)(bool), bool connect)
    {
        QObject::disconnect(box, &QAbstractButton::clicked, receiver, handler);
        if (connect) {
            QObject::connect(box, &QAbstractButton::clicked, receiver, handler);
        }
    }

    template <class Receiver>
    static void showTabIndex(QTabWidget *tab, Receiver *receiver, void (Receiver::*handler)(int),
                             int index)
    {
        setTabWidgeEvent(tab, receiver, handler, false);
        tab->setCurrentIndex(index);
        setTabWidgeEvent(tab, receiver, handler, true);
    }

    template <class Receiver>
    static void showComboBoxIndex(QComboBox *box, Receiver *receiver,
                                  void (Receiver::*handler)(int), int index)
    {
        setComboBoxEvent(box, receiver, handler, false);
        box->setCurrentIndex(index);
        setComboBoxEvent(box, receiver, handler, true);
    }

    template <class Receiver>
    static void showLineEditText(QLineEdit *edit, Receiver *receiver,
                                 void (Receiver::*changed)(const QString &),
                                 void (Receiver::*finished)(), const QString &text)
    {
        setLineEditEvent(edit, receiver, changed, finished, false);
        edit->setText(text);
        setLineEditEvent(edit, receiver, changed, finished, true);
    }

    template <class Receiver>
    static void showCheckBoxState(QAbstractButton *box, Receiver *receiver,
                                  void (Receiver::*handler)(bool), bool checked)
    {
        setCheckBoxEvent(box, receiver, handler, false);
        box->setChecked(checked);
        setCheckBoxEvent(box, receiver, handler, true);
    }
};
