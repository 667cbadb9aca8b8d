/*
 * A modal form over a StationContext: four line edits and a check box start from the given
 * context. context() copies that context and overwrites only these five fields, so every other
 * member passes through unchanged. Input is cleaned only when read back, not while typed.
 * reflashView sets every visible text, including a placeholder naming this machine's host.
 */
#include "StationDialog.h"

#include "gol/gol.h"
#include "language/view_str.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Control characters go first, then whitespace is trimmed, so "  ST-1\t" becomes "ST-1" and a
// field of spaces becomes empty.
QString cleaned(const QLineEdit *edit)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return edit->text().remove(control).trimmed();
}

} // namespace

StationDialog::StationDialog(const StationContext &context, QWidget *parent)
    : QDialog(parent), given(context), operator_label(new QLabel(this)),
      operator_edit(new QLineEdit(context.operator_id, this)), station_label(new QLabel(this)),
      station_edit(new QLineEdit(context.station, this)), product_label(new QLabel(this)),
      product_edit(new QLineEdit(context.product, this)), work_order_label(new QLabel(this)),
      work_order_edit(new QLineEdit(context.work_order, this)), wait_serial(new QCheckBox(this))
{
    setObjectName(QStringLiteral("stationDialog"));
    operator_edit->setObjectName(QStringLiteral("stationOperatorEdit"));
    station_edit->setObjectName(QStringLiteral("stationNameEdit"));
    product_edit->setObjectName(QStringLiteral("stationProductEdit"));
    work_order_edit->setObjectName(QStringLiteral("stationWorkOrderEdit"));
    wait_serial->setObjectName(QStringLiteral("stationWaitSerialCheck"));
    // The line edits got their text in the initializer list; only the check box is set here.
    wait_serial->setChecked(context.wait_for_serial);

    auto *fields = new QFormLayout;
    fields->addRow(operator_label, operator_edit);
    fields->addRow(station_label, station_edit);
    fields->addRow(product_label, product_edit);
    fields->addRow(work_order_label, work_order_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(wait_serial);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reflashView();
    // At least 420 px, or wider if the translated labels need it; this runs after reflashView so
    // sizeHint sees the real texts.
    setMinimumWidth(std::max(420, sizeHint().width()));
    adjustSize();
}

StationContext StationDialog::context() const
{
    // Starting from the given copy keeps members this dialog has no field for.
    StationContext c = given;
    c.operator_id = cleaned(operator_edit);
    c.station = cleaned(station_edit);
    c.product = cleaned(product_edit);
    c.work_order = cleaned(work_order_edit);
    c.wait_for_serial = wait_serial->isChecked();
    return c;
}

void StationDialog::reflashView()
{
    setWindowTitle(gol::text(view_str::STATION_TITLE_STR));
    operator_label->setText(gol::text(view_str::STATION_OPERATOR_STR));
    station_label->setText(gol::text(view_str::STATION_NAME_STR));
    product_label->setText(gol::text(view_str::STATION_PRODUCT_STR));
    work_order_label->setText(gol::text(view_str::STATION_WORK_ORDER_STR));
    // The host name shown here is what an empty station field stands for.
    station_edit->setPlaceholderText(
        gol::text(view_str::STATION_HOST_HINT_STR).arg(QSysInfo::machineHostName()));
    wait_serial->setText(gol::text(view_str::STATION_WAIT_SERIAL_STR));
}
