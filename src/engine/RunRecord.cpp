/*
 * Builds the result of one test from the run's settings and the board's identity, then lets the
 * run's thread and the controlling thread change it through one mutex. The constructor fills the
 * identity, family, mode name, parameter table, channel and frequency. Later calls record each
 * command's effect on the board, the first failure, a stop and the end report of a counted
 * transmission. claimEnd settles once which token finishes the test, and finish stamps the end
 * time and returns the result by value.
 */
#include "RunRecord.h"

#include "CommandResult.h"
#include "DeviceInfo.h"
#include "config/FaceConfig.h"
#include "rf_test/DeviceCommand.h"

#include <QUuid>

namespace {

// Bluetooth reads the Bluetooth mode; every other family uses the 2.4G table. A mode not listed
// gives an empty name.
QString modeName(const EngineSettings &settings)
{
    if (settings.family == EngineSettings::Family::Bluetooth) {
        switch (settings.bluetooth.rf_mode) {
        case BluetoothSettings::TX_MODE:
            return QStringLiteral("bt-tx");
        case BluetoothSettings::RX_MODE:
            return QStringLiteral("bt-rx");
        case BluetoothSettings::CARRIER_MODE:
            return QStringLiteral("bt-carrier");
        default:
            return QString();
        }
    }
    switch (settings.rf24g.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        return QStringLiteral("24g-carrier");
    case Rf24gSettings::HOP_MODE:
        return QStringLiteral("24g-hop");
    case Rf24gSettings::TX_MODE:
        return QStringLiteral("24g-tx");
    case Rf24gSettings::RX_MODE:
        return QStringLiteral("24g-rx");
    default:
        return QString();
    }
}

void fillBluetooth(const BluetoothSettings &s, RunResult &r)
{
    r.mode = s.rf_mode;
    r.parameters = {
        {QString::fromLatin1(FACE_I_BLUETOOTH_T_MODE), s.rf_mode},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_CH), s.tx_channel},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_D_LEN), s.tx_data_len},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_PLD), s.tx_payload},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_PHY), s.tx_phy},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_POW), s.tx_pow},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_PK_N), s.tx_pk_num},
        {QString::fromLatin1(FACE_I_BLUETOOTH_TX_CONT), s.tx_cont},
        {QString::fromLatin1(FACE_I_BLUETOOTH_RX_CH), s.rx_channel},
        {QString::fromLatin1(FACE_I_BLUETOOTH_RX_PHY), s.rx_phy},
        {QString::fromLatin1(FACE_I_BLUETOOTH_RX_MODU), s.rx_modu},
        {QString::fromLatin1(FACE_I_BLUETOOTH_RX_RSSI), s.rx_rssi ? 1 : 0},
        {QString::fromLatin1(FACE_I_BLUETOOTH_RX_V_MD), s.rx_only_view_read ? 1 : 0},
        {QString::fromLatin1(FACE_I_BLUETOOTH_CAR_CH), s.carrier_channel},
        {QString::fromLatin1(FACE_I_BLUETOOTH_CAR_POW), s.carrier_pow},
    };
    // Any Bluetooth mode other than TX and RX, the carrier included, takes the carrier channel.
    // Example: channel 19 gives 2402 + 38 = 2440 MHz.
    switch (s.rf_mode) {
    case BluetoothSettings::TX_MODE:
        r.channel = s.tx_channel;
        break;
    case BluetoothSettings::RX_MODE:
        r.channel = s.rx_channel;
        break;
    default:
        r.channel = s.carrier_channel;
        break;
    }
    // LE channel index c is 2402 + 2c MHz.
    r.frequency_mhz = 2402 + 2 * *r.channel;
}

void fillRf24g(const Rf24gSettings &s, RunResult &r)
{
    r.mode = s.rf_mode;
    r.parameters = {
        {QString::fromLatin1(FACE_I_RF_24G_T_MODE), s.rf_mode},
        {QString::fromLatin1(FACE_I_RF_24G_CAR_CH), s.carrier_channel},
        {QString::fromLatin1(FACE_I_RF_24G_CAR_POW), s.carrier_pow},
        {QString::fromLatin1(FACE_I_RF_24G_HOP_POW), s.hop_pow},
        {QString::fromLatin1(FACE_I_RF_24G_HOP_PHY), s.hop_phy},
        {QString::fromLatin1(FACE_I_RF_24G_TX_CH), s.tx_channel},
        {QString::fromLatin1(FACE_I_RF_24G_TX_POW), s.tx_pow},
        {QString::fromLatin1(FACE_I_RF_24G_TX_PHY), s.tx_phy},
        {QString::fromLatin1(FACE_I_RF_24G_TX_COUNT), s.tx_count},
        {QString::fromLatin1(FACE_I_RF_24G_TX_WAIT), s.tx_wait},
        {QString::fromLatin1(FACE_I_RF_24G_RX_CH), s.rx_channel},
        {QString::fromLatin1(FACE_I_RF_24G_RX_PHY), s.rx_phy},
        {QString::fromLatin1(FACE_I_RF_24G_RX_WAIT), s.rx_wait},
        {QString::fromLatin1(FACE_I_RF_24G_RX_OBJ), s.rx_count},
        {QString::fromLatin1(FACE_I_RF_24G_RX_V_MD), s.rx_only_info ? 1 : 0},
    };
    // Only a receive test records rx_target. The default branch also covers unknown modes and
    // returns before any channel or frequency is set.
    switch (s.rf_mode) {
    case Rf24gSettings::CARRIER_MODE:
        r.channel = s.carrier_channel;
        break;
    case Rf24gSettings::TX_MODE:
        r.channel = s.tx_channel;
        break;
    case Rf24gSettings::RX_MODE:
        r.channel = s.rx_channel;
        r.rx_target = s.rx_count;
        break;
    default:
        // The hop test covers the whole band: no channel of its own.
        return;
    }
    // 2.4G channels are 1 MHz apart from 2402: channel 40 gives 2442 MHz.
    r.frequency_mhz = 2402 + *r.channel;
}

} // namespace

RunRecord::RunRecord(const EngineSettings &settings, const QByteArray &path,
                     const DeviceVersionDatas &info)
{
    // A fresh random id for each record, so every test of a sweep or repetition is told apart.
    result.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    result.start_time = QDateTime::currentDateTime();
    result.device_path = QString::fromLocal8Bit(path);
    // The MAC texts are trimmed before storing, so padded texts compare equal to plain ones.
    const DeviceInfoTexts texts =
        DeviceCommand::getDeviceInfoStrs(info.version, info.mac, info.pair_mac);
    result.device_version = texts.version;
    result.mac = texts.mac.trimmed();
    result.paired_mac = texts.pair_mac.trimmed();
    // Any family other than Bluetooth is recorded as 2.4G.
    result.family = settings.family == EngineSettings::Family::Bluetooth
                        ? RunResult::Family::Bluetooth
                        : RunResult::Family::Rf24g;
    result.mode_name = modeName(settings);
    if (settings.family == EngineSettings::Family::Bluetooth) {
        fillBluetooth(settings.bluetooth, result);
    } else {
        fillRf24g(settings.rf24g, result);
    }
}

// change runs while the lock is held, so it must not call another member of this record: the mutex
// is not recursive.
void RunRecord::update(const std::function<void(RunResult &)> &change)
{
    const std::lock_guard<std::mutex> lock(mutex);
    change(result);
}

void RunRecord::fail(const QString &step, int code)
{
    fail(step, reasonText(code));
}

void RunRecord::fail(const QString &step, const QString &reason)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Only a record still Completed takes a failure, so failed_step and reason keep the earliest
    // failure, and a stop recorded first is not overwritten.
    if (result.outcome != RunResult::Outcome::Completed) {
        return;
    }
    result.outcome = RunResult::Outcome::Failed;
    result.failed_step = step;
    result.reason = reason;
}

void RunRecord::lost(const QString &step)
{
    // fail takes and releases the lock itself, so the lock is taken again afterwards. The board is
    // marked Unreachable even when fail kept an earlier outcome.
    fail(step, QString::fromLatin1(LOST_REASON));
    const std::lock_guard<std::mutex> lock(mutex);
    result.board_state = RunResult::BoardState::Unreachable;
}

void RunRecord::stopped()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A failure already recorded stays; a second stop changes nothing.
    if (result.outcome == RunResult::Outcome::Completed) {
        result.outcome = RunResult::Outcome::Stopped;
        result.reason = QStringLiteral("Stopped by the user");
    }
}

bool RunRecord::failed()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return result.outcome == RunResult::Outcome::Failed;
}

void RunRecord::sent(bool reached, std::optional<RunResult::BoardState> after)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // An unreached send leaves reached_board false, so touched() still reports whether any earlier
    // frame arrived.
    if (!reached) {
        result.board_state = RunResult::BoardState::Unreachable;
        return;
    }
    reached_board = true;
    // Without after, the board state stays as the previous command left it.
    if (after) {
        result.board_state = *after;
    }
}

void RunRecord::transmissionEnded(bool reported, int packets)
{
    const std::lock_guard<std::mutex> lock(mutex);
    result.tx_end_report = reported;
    // Without a report, packets is ignored and the board state stays as the last send set it.
    if (reported) {
        result.tx_packets = packets;
        // The board's test is over.
        result.board_state = RunResult::BoardState::Idle;
    }
}

bool RunRecord::touched()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return reached_board;
}

RunResult::BoardState RunRecord::boardState()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return result.board_state;
}

bool RunRecord::claimEnd(const TestRunToken &by)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The first caller becomes the owner for good. The same token gets true again; any other gets
    // false, e.g. a stop arriving after the run claimed the end.
    if (!end_owner) {
        end_owner = by;
    }
    return *end_owner == by;
}

bool RunRecord::endOwnedBy(const TestRunToken &by)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return end_owner && *end_owner == by;
}

RunResult RunRecord::finish()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Only the first finish sets the end time; later calls return the same end time.
    if (!result.end_time.isValid()) {
        result.end_time = QDateTime::currentDateTime();
    }
    return result;
}

QString RunRecord::reasonText(int code)
{
    // CMD_OK gives an empty reason; any code other than the three named reads as a timeout.
    switch (code) {
    case CMD_OK:
        return QString();
    case CMD_SEND_FAIL:
        return QStringLiteral("Send failed!");
    case CMD_RPT_FAIL:
        return QStringLiteral("Reply failed!");
    default:
        return QStringLiteral("No reply for timeout!");
    }
}
