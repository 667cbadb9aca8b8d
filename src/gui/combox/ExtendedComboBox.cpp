#include "combox/ExtendedComboBox.h"

#include "combox/ComboBoxTools.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QSortFilterProxyModel>

namespace {

QFont defaultFont(int font_size)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(font_size);
    return font;
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return;
}

} // namespace

ExtendedComboBox::ExtendedComboBox(QWidget *parent, int font_size, QComboBox *form_box,
                                   QLayout *layout)
    : FittedComboBox(parent, defaultFont(font_size))
{
    if (form_box != nullptr) {
        copyFormLook(form_box);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setListFont(listFont(), true);
    }
    setFocusPolicy(Qt::StrongFocus);
    // An editable box that was never resized sizes itself, and with that polishes itself: under
    // a style sheet, polishing records the font that each later restyle restores, which would
    // undo the font a form sets after construction.
    resize(size());
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setFont(listFont());

    pFilterModel = new QSortFilterProxyModel(this);
    pFilterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    pFilterModel->setSourceModel(model());
    completer = new QCompleter(pFilterModel, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCompleter(completer);
    // Enter in the completer's list without a chosen row reaches this filter before the
    // completer's own, so it gets the same handling as Enter in the box.
    completer->popup()->installEventFilter(this);

    connect(lineEdit(), &QLineEdit::textChanged, this, &ExtendedComboBox::findTextChanged);
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ExtendedComboBox::on_completer_activated);
    connect(qApp, &QApplication::focusChanged, this, &ExtendedComboBox::focusLeft);

    if (form_box != nullptr) {
        ComboBoxTools::replaceInLayout(layout, form_box, this);
    }
}

ExtendedComboBox::~ExtendedComboBox()
{
    disconnect(qApp, &QApplication::focusChanged, this, &ExtendedComboBox::focusLeft);
}

void ExtendedComboBox::showPopup()
{
    setFont(listFont());
    emit clicked();
    openFittedList();
}

void ExtendedComboBox::setModel(QAbstractItemModel *model)
{
    // The standard setModel may point a completer at the raw model; ours must stay on the filter.
    QComboBox::setModel(model);
    pFilterModel->setSourceModel(model);
    completer->setModel(pFilterModel);
}

void ExtendedComboBox::setModelColumn(int visible_column)
{
    completer->setCompletionColumn(visible_column);
    pFilterModel->setFilterKeyColumn(visible_column);
    QComboBox::setModelColumn(visible_column);
}

void ExtendedComboBox::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        selectSearchTarget();
    }
    QComboBox::keyPressEvent(event);
}

void ExtendedComboBox::focusLeft(QWidget *old_widget, QWidget *new_widget)
{
    // The completer's list may hold the focus for a while, and either the box or its line
    // edit may be the one that loses it; only a move to a widget outside the box counts. The
    // box's own list is a window whose parent is the box.
    const auto own = [this](const QWidget *widget) {
        for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
            if (w == this || w == completer->popup()) {
                return true;
            }
        }
        return false;
    };
    if (!own(old_widget) || own(new_widget) || currentIndex() < 0 ||
        currentText() == itemText(currentIndex())) {
        return;
    }
    const int named = findNamedEntry(currentText());
    completer->popup()->hide();
    const int target = named >= 0 ? named : currentIndex();
    setCurrentIndex(target);
    // setCurrentIndex leaves a typed text in place when the index does not change.
    setEditText(itemText(target));
}

int ExtendedComboBox::findNamedEntry(const QString &text) const
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        return -1;
    }
    const int exact = findText(typed, Qt::MatchFixedString);
    if (exact >= 0) {
        return exact;
    }
    for (int i = 0; i < count(); ++i) {
        const QString first_word = itemText(i).section(QLatin1Char(' '), 0, 0);
        if (first_word.compare(typed, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool ExtendedComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == completer->popup() && event->type() == QEvent::KeyPress) {
        auto *key_event = static_cast<QKeyEvent *>(event);
        if (isEnterKey(key_event) && !completer->popup()->currentIndex().isValid()) {
            keyPressEvent(key_event);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ExtendedComboBox::findTextChanged(const QString &text)
{
    pFilterModel->setFilterFixedString(text);
    if (text.isEmpty()) {
        return;
    }
    find_list_item.clear();
    const int column = pFilterModel->filterKeyColumn();
    for (int row = 0; row < pFilterModel->rowCount(); ++row) {
        find_list_item.append(pFilterModel->index(row, column).data().toString());
    }
}

void ExtendedComboBox::on_completer_activated(const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    const int index = findText(text);
    setCurrentIndex(index);
    emit textActivated(itemText(index));
}

void ExtendedComboBox::selectSearchTarget()
{
    int target = currentIndex();
    if (!find_list_item.isEmpty()) {
        const int match =
            findText(find_list_item.first(), Qt::MatchContains | Qt::MatchCaseSensitive);
        if (match >= 0) {
            target = match;
        }
    }
    completer->popup()->hide();
    if (target < 0) {
        return;
    }
    setCurrentIndex(target);
    // setCurrentIndex leaves a typed text in place when the index does not change.
    setEditText(itemText(target));
}
