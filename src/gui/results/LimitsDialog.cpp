#include "LimitsDialog.h"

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

QString text(const std::optional<int> &v)
{
    return v ? QString::number(*v) : QString();
}

QString text(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'g', 10) : QString();
}

std::optional<int> intOf(const QLineEdit *edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> doubleOf(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void setValidator(QLineEdit *edit, QValidator *validator)
{
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
}

QLabel *formLabel(QWidget *box, int row)
{
    auto *form = static_cast<QFormLayout *>(box->layout());
    return static_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
}

} // namespace

LimitsDialog::LimitsDialog(const TestLimits &limits, QWidget *parent)
    : QDialog(parent), bt_box(new QGroupBox(this)), rf24g_box(new QGroupBox(this)),
      tx_box(new QGroupBox(this)), min_count(addField(bt_box, QStringLiteral("minCountEdit"))),
      expected(addField(bt_box, QStringLiteral("expectedEdit"))),
      max_per(addField(bt_box, QStringLiteral("maxPerEdit"))),
      rssi_min(addField(bt_box, QStringLiteral("rssiMinEdit"))),
      rssi_max(addField(bt_box, QStringLiteral("rssiMaxEdit"))),
      min_percent(addField(rf24g_box, QStringLiteral("minPercentEdit"))),
      end_report(new QCheckBox(tx_box)), hint(new QLabel(this))
{
    setObjectName(QStringLiteral("limitsDialog"));
    setValidator(min_count, new QIntValidator(0, 65535, this));
    setValidator(expected, new QIntValidator(1, 65535, this));
    setValidator(max_per, new QDoubleValidator(0, 100, 2, this));
    setValidator(rssi_min, new QIntValidator(-128, 127, this));
    setValidator(rssi_max, new QIntValidator(-128, 127, this));
    setValidator(min_percent, new QDoubleValidator(0, 100, 2, this));
    end_report->setObjectName(QStringLiteral("endReportCheck"));
    auto *tx_layout = new QVBoxLayout(tx_box);
    tx_layout->addWidget(end_report);

    min_count->setText(text(limits.bt_rx_min_count));
    expected->setText(text(limits.bt_rx_expected));
    max_per->setText(text(limits.bt_rx_max_per_percent));
    rssi_min->setText(text(limits.bt_rx_rssi_min));
    rssi_max->setText(text(limits.bt_rx_rssi_max));
    min_percent->setText(text(limits.rf24g_rx_min_percent));
    end_report->setChecked(limits.tx_end_report_required);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bt_box);
    layout->addWidget(rf24g_box);
    layout->addWidget(tx_box);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    reflashView();
}

QLineEdit *LimitsDialog::addField(QWidget *box, const QString &object_name)
{
    auto *form = qobject_cast<QFormLayout *>(box->layout());
    if (form == nullptr) {
        form = new QFormLayout(box);
    }
    auto *edit = new QLineEdit(box);
    edit->setObjectName(object_name);
    form->addRow(new QLabel(box), edit);
    return edit;
}

TestLimits LimitsDialog::limits() const
{
    TestLimits l;
    l.bt_rx_min_count = intOf(min_count);
    l.bt_rx_expected = intOf(expected);
    l.bt_rx_max_per_percent = doubleOf(max_per);
    l.bt_rx_rssi_min = intOf(rssi_min);
    l.bt_rx_rssi_max = intOf(rssi_max);
    l.rf24g_rx_min_percent = doubleOf(min_percent);
    l.tx_end_report_required = end_report->isChecked();
    return l;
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
    for (int row = 0; row < 5; ++row) {
        formLabel(bt_box, row)->setText(gol::text(bt_labels[row]));
    }
    formLabel(rf24g_box, 0)->setText(gol::text(view_str::RES_LIMIT_MIN_PERCENT_STR));
    end_report->setText(gol::text(view_str::RES_LIMIT_TX_END_STR));
    hint->setText(gol::text(view_str::RES_LIMIT_HINT_STR));
}
