/*
 * Builds a limits dialog from three group boxes: five Bluetooth receive fields, one 2.4G receive
 * field and a transmit check box. fields() pairs each line edit with its limit key, and LimitsText
 * converts between that text and TestLimits in both directions. The constructor fills the fields
 * from the given limits. tryAccept parses every field into a fresh TestLimits, in form order, and
 * stops at the first field it rejects; only then does it look for contradictions before storing
 * the limits and accepting. reflashView finds the form labels by row, so the rows must stay in the
 * order addField created them.
 */
#include "LimitsDialog.h"

#include "LimitsText.h"
#include "gol/gol.h"
#include "language/view_str.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The C locale makes typed numbers use '.' as the decimal point, whatever the system locale is.
void setValidator(QLineEdit *edit, QValidator *validator)
{
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
}

// Returns the label of the given form row. It relies on the box's layout being the QFormLayout
// that addField made, with a QLabel in every row.
QLabel *formLabel(QWidget *box, int row)
{
    auto *form = static_cast<QFormLayout *>(box->layout());
    return static_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
}

} // namespace

// The members are initialized in declaration order, so addField makes the bt_box rows in the order
// min_count, expected, max_per, rssi_min, rssi_max; reflashView's bt_labels depend on that order.
LimitsDialog::LimitsDialog(const TestLimits &limits, QWidget *parent)
    : QDialog(parent), bt_box(new QGroupBox(this)), rf24g_box(new QGroupBox(this)),
      tx_box(new QGroupBox(this)), min_count(addField(bt_box, QStringLiteral("minCountEdit"))),
      expected(addField(bt_box, QStringLiteral("expectedEdit"))),
      max_per(addField(bt_box, QStringLiteral("maxPerEdit"))),
      rssi_min(addField(bt_box, QStringLiteral("rssiMinEdit"))),
      rssi_max(addField(bt_box, QStringLiteral("rssiMaxEdit"))),
      min_percent(addField(rf24g_box, QStringLiteral("minPercentEdit"))),
      end_report(new QCheckBox(tx_box)), hint(new QLabel(this)), problem(new QLabel(this)),
      accepted_limits(limits)
{
    setObjectName(QStringLiteral("limitsDialog"));
    // An expected count starts at 1, while a minimum count may be 0.
    setValidator(min_count, new QIntValidator(0, 65535, this));
    setValidator(expected, new QIntValidator(1, 65535, this));
    // The validators keep typing to digits and signs; OK checks each value in full.
    setValidator(max_per, new QDoubleValidator(0, 100, 15, this));
    setValidator(rssi_min, new QIntValidator(-128, 127, this));
    setValidator(rssi_max, new QIntValidator(-128, 127, this));
    setValidator(min_percent, new QDoubleValidator(0, 100, 15, this));
    // Both double validators (max_per, min_percent) get standard notation, so an exponent cannot
    // be typed.
    for (QDoubleValidator *v : findChildren<QDoubleValidator *>()) {
        v->setNotation(QDoubleValidator::StandardNotation);
    }
    problem->setObjectName(QStringLiteral("limitsProblemLabel"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    // Stays hidden until showProblem receives non-empty text.
    problem->hide();
    end_report->setObjectName(QStringLiteral("endReportCheck"));
    auto *tx_layout = new QVBoxLayout(tx_box);
    tx_layout->addWidget(end_report);

    for (const auto &[edit, key] : fields()) {
        edit->setText(LimitsText::get(limits, QString::fromLatin1(key)));
    }
    end_report->setChecked(limits.tx_end_report_required);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through tryAccept rather than straight to accept, so a bad field keeps the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &LimitsDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bt_box);
    layout->addWidget(rf24g_box);
    layout->addWidget(tx_box);
    layout->addWidget(hint);
    layout->addWidget(problem);
    layout->addWidget(buttons);
    reflashView();
}

QLineEdit *LimitsDialog::addField(QWidget *box, const QString &object_name)
{
    // The first call on a box creates its form layout, and later calls append to it. Each row
    // starts with an empty label that reflashView fills.
    auto *form = qobject_cast<QFormLayout *>(box->layout());
    if (form == nullptr) {
        form = new QFormLayout(box);
    }
    auto *edit = new QLineEdit(box);
    edit->setObjectName(object_name);
    form->addRow(new QLabel(box), edit);
    return edit;
}

std::vector<std::pair<QLineEdit *, const char *>> LimitsDialog::fields() const
{
    return {{min_count, LIMIT_BT_RX_MIN_COUNT}, {expected, LIMIT_BT_RX_EXPECTED},
            {max_per, LIMIT_BT_RX_MAX_PER},     {rssi_min, LIMIT_BT_RX_RSSI_MIN},
            {rssi_max, LIMIT_BT_RX_RSSI_MAX},   {min_percent, LIMIT_24G_RX_MIN_PERCENT}};
}

void LimitsDialog::tryAccept()
{
    // Starts from a default TestLimits, so only what the fields and the check box set ends up in
    // it.
    TestLimits l;
    l.tx_end_report_required = end_report->isChecked();
    for (const auto &[edit, key] : fields()) {
        QString detail;
        // A non-null reason key means LimitsText rejected the text; the message reads as "label:
        // reason typed-text" and the field takes the focus.
        if (const char *reason =
                LimitsText::set(l, QString::fromLatin1(key), edit->text(), detail)) {
            // The edit's parent is its group box, whose layout is the form built by addField.
            const auto *form = static_cast<QFormLayout *>(edit->parentWidget()->layout());
            const auto *label = static_cast<QLabel *>(form->labelForField(edit));
            showProblem(label->text() + QStringLiteral(": ") + gol::text(reason) +
                        QLatin1Char(' ') + edit->text());
            edit->setFocus();
            return;
        }
    }
    // Runs only after every field has parsed, since a contradiction is between limits that are
    // already valid.
    if (const LimitsText::Contradiction c = LimitsText::contradiction(l)) {
        showProblem(gol::text(c.reason_key));
        return;
    }
    // accepted_limits changes only here, so limits() returns the constructor's limits after Cancel
    // or a rejected OK.
    accepted_limits = l;
    accept();
}

void LimitsDialog::showProblem(const QString &text)
{
    problem->setText(text);
    // Empty text hides the label again.
    problem->setVisible(!text.isEmpty());
}

void LimitsDialog::reflashView()
{
    setWindowTitle(gol::text(view_str::RES_LIMITS_TITLE_STR));
    bt_box->setTitle(gol::text(view_str::RES_LIMIT_BT_RX_STR));
    rf24g_box->setTitle(gol::text(view_str::RES_LIMIT_24G_RX_STR));
    tx_box->setTitle(gol::text(view_str::RES_LIMIT_TX_STR));
    const char *bt_labels[] = {view_str::RES_LIMIT_MIN_COUNT_STR, view_str::RES_LIMIT_EXPECTED_STR,
                               view_str::RES_LIMIT_MAX_PER_STR, view_str::RES_LIMIT_RSSI_MIN_STR,
                               view_str::RES_LIMIT_RSSI_MAX_STR};
    // Five is both the length of bt_labels and the number of bt_box rows.
    for (int row = 0; row < 5; ++row) {
        formLabel(bt_box, row)->setText(gol::text(bt_labels[row]));
    }
    formLabel(rf24g_box, 0)->setText(gol::text(view_str::RES_LIMIT_MIN_PERCENT_STR));
    end_report->setText(gol::text(view_str::RES_LIMIT_TX_END_STR));
    hint->setText(gol::text(view_str::RES_LIMIT_HINT_STR));
}
