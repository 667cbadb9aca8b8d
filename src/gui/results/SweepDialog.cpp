/*
 * Edits a SweepSettings with a check box, two channel-list edits and a dwell spin box. OK is
 * enabled only while both lists parse. Each text change in either list reruns check(), which runs
 * ChannelList::parse and puts the first error in a red label under the fields. reflashView also
 * calls check(), so the message follows a language change and the starting values are checked at
 * once. settings() reads the widgets back into a new SweepSettings.
 */
#include "SweepDialog.h"

#include "gol/gol.h"
#include "language/view_str.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

SweepDialog::SweepDialog(const SweepSettings &settings, QWidget *parent)
    : QDialog(parent), enabled(new QCheckBox(this)), bt_label(new QLabel(this)),
      bt_channels(new QLineEdit(settings.bt_channels, this)), rf24g_label(new QLabel(this)),
      rf24g_channels(new QLineEdit(settings.rf24g_channels, this)), dwell_label(new QLabel(this)),
      dwell(new QSpinBox(this)), hint(new QLabel(this)), error(new QLabel(this)),
      buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("sweepDialog"));
    enabled->setObjectName(QStringLiteral("sweepEnabledCheck"));
    bt_channels->setObjectName(QStringLiteral("sweepBtChannelsEdit"));
    rf24g_channels->setObjectName(QStringLiteral("sweep24gChannelsEdit"));
    dwell->setObjectName(QStringLiteral("sweepDwellSpin"));
    error->setObjectName(QStringLiteral("sweepErrorLabel"));
    enabled->setChecked(settings.enabled);
    // The range must be set before the value: the spin box's default range would otherwise clamp a
    // stored dwell, and here a value outside MIN..MAX is clamped into it.
    dwell->setRange(SweepSettings::MIN_DWELL_MS, SweepSettings::MAX_DWELL_MS);
    // Each arrow step moves the dwell by 100 ms.
    dwell->setSingleStep(100);
    dwell->setValue(settings.dwell_ms);
    hint->setWordWrap(true);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));

    auto *fields = new QGridLayout;
    fields->addWidget(bt_label, 0, 0);
    fields->addWidget(bt_channels, 0, 1);
    fields->addWidget(rf24g_label, 1, 0);
    fields->addWidget(rf24g_channels, 1, 1);
    fields->addWidget(dwell_label, 2, 0);
    fields->addWidget(dwell, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(enabled);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addWidget(error);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the lists are watched; the spin box cannot leave its range and the check box cannot be
    // invalid.
    connect(bt_channels, &QLineEdit::textChanged, this, &SweepDialog::check);
    connect(rf24g_channels, &QLineEdit::textChanged, this, &SweepDialog::check);
    reflashView();
    setMinimumWidth(480);
    adjustSize();
}

SweepSettings SweepDialog::settings() const
{
    // A default-built value, so any member without a widget here takes its default, not what the
    // constructor was given.
    SweepSettings s;
    s.enabled = enabled->isChecked();
    // Trimmed on read only; check() parses the untrimmed text.
    s.bt_channels = bt_channels->text().trimmed();
    s.rf24g_channels = rf24g_channels->text().trimmed();
    s.dwell_ms = dwell->value();
    return s;
}

void SweepDialog::check()
{
    QString message;
    // Bluetooth comes first, so when both lists fail only its error is shown, because of the break
    // below.
    const std::pair<QLineEdit *, ChannelList::Band> lists[] = {
        {bt_channels, ChannelList::Band::Bluetooth},
        {rf24g_channels, ChannelList::Band::Rf24g},
    };
    for (const auto &[edit, band] : lists) {
        const ChannelList::Parsed parsed = ChannelList::parse(edit->text(), band);
        if (!parsed.ok()) {
            const QLabel *label = band == ChannelList::Band::Bluetooth ? bt_label : rf24g_label;
            // Message reads label, translated error, the offending item, then the allowed range in
            // parentheses.
            message =
                QStringLiteral("%1 %2 %3 (%4 %5)")
                    .arg(label->text(), gol::text(parsed.error_key), parsed.item,
                         gol::text(view_str::SWEEP_ALLOWED_STR), ChannelList::rangeText(band));
            break;
        }
    }
    // An empty message hides the label and re-enables OK.
    error->setText(message);
    error->setVisible(!message.isEmpty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(message.isEmpty());
}

void SweepDialog::reflashView()
{
    setWindowTitle(gol::text(view_str::SWEEP_MENU_STR));
    enabled->setText(gol::text(view_str::SWEEP_ENABLE_STR));
    bt_label->setText(gol::text(view_str::SWEEP_BT_CHANNELS_STR));
    rf24g_label->setText(gol::text(view_str::SWEEP_24G_CHANNELS_STR));
    dwell_label->setText(gol::text(view_str::SWEEP_DWELL_STR));
    hint->setText(gol::text(view_str::SWEEP_HINT_STR));
    check();
}
