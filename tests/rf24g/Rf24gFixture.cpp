/*
 * Extends the Bluetooth end-to-end fixture for the 2.4G page. SetUp installs a write hook that
 * records each 0A 31 frame written to the simulated board, with trailing zeros stripped, and can
 * run a chosen fault on the board at the nth frame with a given prefix. startPage stores the
 * settings, builds the window, finds the page widgets by name, speeds up the receive count-down
 * and collects its texts. The Writes state is shared through a shared_ptr and guarded by its
 * mutex, because the hook records, per frame, whether the GUI thread wrote it.
 */
#include "Rf24gFixture.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "res/Font.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/RfTestDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <type_traits>

const ByteList Rf24gFixture::START{0x0A, 0x31, 0x1A, 0x01, 0x01};
const ByteList Rf24gFixture::END{0x0A, 0x31, 0x1A, 0x00, 0x01};

void Rf24gFixture::SetUp()
{
    RfTestFixture::SetUp();
    // The lambda captures shared_ptr copies, so the state and the board stay alive for as long as
    // the backend keeps the hook.
    std::shared_ptr<Writes> state = writes;
    std::shared_ptr<SimBoard> target = board;
    backend->setWriteHook([state, target](const ByteList &report) {
        // Reports that are not 2.4G commands are neither recorded nor counted toward a fault.
        if (report.size() < 2 || report[0] != 0x0A || report[1] != 0x31) {
            return;
        }
        // Every 2.4G command ends with 01: what follows is the report's padding.
        ByteList frame = report;
        // For example, 0A 31 1A 01 01 00 00 becomes START; this holds only because each 2.4G
        // command ends with a nonzero byte.
        while (!frame.empty() && frame.back() == 0) {
            frame.pop_back();
        }
        Fault fault;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->frames.push_back({frame, QThread::currentThread() == qApp->thread()});
            const ByteList &prefix = state->fault_prefix;
            // The short-circuit means fault_seen counts only matching frames while a fault is set;
            // the fault fires when the count reaches fault_nth exactly, so it fires once.
            if (state->fault && frame.size() >= prefix.size() &&
                std::equal(prefix.begin(), prefix.end(), frame.begin()) &&
                ++state->fault_seen == state->fault_nth) {
                fault = state->fault;
            }
        }
        // The fault is copied under the lock and run after releasing it, so it acts on the board
        // without holding the frame mutex.
        if (fault) {
            fault(*target);
        }
    });
}

void Rf24gFixture::startPage(std::initializer_list<std::pair<const char *, int>> settings)
{
    // The device mode is set before the caller's settings, so a caller can override it.
    setIntCfg(FACE_I_DEV_MODE, 1);
    for (const auto &[key, value] : settings) {
        setIntCfg(key, value);
    }
    startWindow();
    // ASSERT_NE returns only from this lambda, so a missing widget fails the test but startPage
    // still goes on.
    const auto find = [this](auto *&widget, const char *name) {
        widget =
            main_dlg->findChild<std::remove_reference_t<decltype(*widget)> *>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
    };
// Each field's own name is used as the object name that is searched for.
#define RF24G_FIND(name) find(page_widgets.name, #name)
    RF24G_FIND(rf24gStartBt);
    RF24G_FIND(rf24gRfModeTab);
    RF24G_FIND(rf24gCarrierChCbx);
    RF24G_FIND(rf24gHopPowCbx);
    RF24G_FIND(rf24gTxPhyCbx);
    RF24G_FIND(rf24gTxCountLEdit);
    RF24G_FIND(rf24gTxWaitLEdit);
    RF24G_FIND(rf24gRxTimeEdit);
    RF24G_FIND(rf24gRxContEdit);
    RF24G_FIND(rf24gRxMegViewCkBox);
    RF24G_FIND(rf24gRxWaiTimeLabel);
#undef RF24G_FIND
    // With a scale of 0.2, a 5 s receive count-down passes in about 1 s of test time.
    rf().rx_wait_time_scale = COUNT_DOWN_SCALE;
    QObject::connect(&dlg(), &RfTestDlg::rf24g_rx_wait_updated, &dlg(),
                     [this](const QString &html) { count_down.append(html); });
}

void Rf24gFixture::startOpened(std::initializer_list<std::pair<const char *, int>> settings)
{
    startPage(settings);
    openDevice();
    forgetFrames();
}

Rf24gRfTest &Rf24gFixture::rf() const
{
    return *dlg().rf24g_rf_test;
}

void Rf24gFixture::clickRf24gStart()
{
    page().rf24gStartBt->click();
}

bool Rf24gFixture::waitRf24gIdle(int timeout_ms) const
{
    return QTest::qWaitFor([this] { return !rf().isBusy(); }, timeout_ms);
}

std::vector<Rf24gFixture::SentFrame> Rf24gFixture::rf24gFrames() const
{
    const std::lock_guard<std::mutex> lock(writes->mutex);
    return writes->frames;
}

std::vector<ByteList> Rf24gFixture::rf24gBytes() const
{
    std::vector<ByteList> bytes;
    for (const SentFrame &frame : rf24gFrames()) {
        bytes.push_back(frame.bytes);
    }
    return bytes;
}

void Rf24gFixture::forgetFrames()
{
    const std::lock_guard<std::mutex> lock(writes->mutex);
    writes->frames.clear();
    // The count-down texts are cleared along with the frames, so both begin at the same point.
    count_down.clear();
}

void Rf24gFixture::faultOnFrame(const ByteList &prefix, int nth, Fault fault)
{
    const std::lock_guard<std::mutex> lock(writes->mutex);
    writes->fault_prefix = prefix;
    writes->fault_nth = nth;
    // Resetting the count makes nth count only frames written after this call.
    writes->fault_seen = 0;
    writes->fault = std::move(fault);
}

QStringList Rf24gFixture::countDownTexts() const
{
    return count_down;
}

QString Rf24gFixture::countDownHtml(int value, const QColor &color)
{
    return gol::font->formatColor(QString::number(value), color);
}

void Rf24gFixture::setIntCfg(const char *key, int value)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), value);
}

std::optional<int> Rf24gFixture::intCfg(const char *key)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key));
}
