/*
 * Takes a serial number typed or scanned into a single-line field. On Enter it strips control
 * characters and surrounding whitespace, clears the field and hands the serial to
 * ResultsCenter::scanSerial. The label below tracks the center's serialPending signal. It shows
 * the queued serial, a waiting hint or a none text.
 */
#include "SerialEntry.h"

#include "ResultsCenter.h"
#include "gol/gol.h"
#include "language/view_str.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

SerialEntry::SerialEntry(ResultsCenter &center, QWidget *parent)
    : QWidget(parent), center(center), label(new QLabel(this)), edit(new QLineEdit(this)),
      pending(new QLabel(this))
{
    setObjectName(QStringLiteral("serialEntry"));
    edit->setObjectName(QStringLiteral("serialEdit"));
    pending->setObjectName(QStringLiteral("serialPendingLabel"));
    pending->setWordWrap(true);
    edit->setMinimumWidth(160);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(pending, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Enter ends each scanned code, so a scan reaches take() with no other key from the user.
    connect(edit, &QLineEdit::returnPressed, this, &SerialEntry::take);
    connect(&center, &ResultsCenter::serialPending, this, &SerialEntry::showPending);
    // Run last so the labels and the pending line start from the center's current state, since
    // serialPending only reports later changes.
    reflashView();
}

void SerialEntry::take()
{
    // Built once; removes ASCII control characters (0–31 and 127) before trimming. Nothing stops
    // an empty result from reaching scanSerial.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    const QString serial = edit->text().remove(control).trimmed();
    edit->clear();
    center.scanSerial(serial);
}

void SerialEntry::showPending(const QString &serial)
{
    // A queued serial takes priority; with none, the text depends on whether the center is waiting
    // for one.
    if (!serial.isEmpty()) {
        pending->setText(gol::text(view_str::SERIAL_NEXT_STR).arg(serial));
    } else if (center.waitsForSerial()) {
        pending->setText(gol::text(view_str::SERIAL_WAITING_STR));
    } else {
        pending->setText(gol::text(view_str::SERIAL_NONE_STR));
    }
}

void SerialEntry::reflashView()
{
    label->setText(gol::text(view_str::SERIAL_LABEL_STR));
    edit->setPlaceholderText(gol::text(view_str::SERIAL_HINT_STR));
    showPending(center.pendingSerial());
}
