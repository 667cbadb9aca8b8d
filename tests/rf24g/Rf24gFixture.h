#pragma once

#include "RfTestFixture.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Rf24gRfTest;

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The 2.4G page of the RF test form, found by object name.
struct Rf24gWidgets
{
    QPushButton *rf24gStartBt = nullptr;
    QTabWidget *rf24gRfModeTab = nullptr;
    QComboBox *rf24gCarrierChCbx = nullptr;
    QComboBox *rf24gHopPowCbx = nullptr;
    QComboBox *rf24gTxPhyCbx = nullptr;
    QLineEdit *rf24gTxCountLEdit = nullptr;
    QLineEdit *rf24gTxWaitLEdit = nullptr;
    QLineEdit *rf24gRxTimeEdit = nullptr;
    QLineEdit *rf24gRxContEdit = nullptr;
    QCheckBox *rf24gRxMegViewCkBox = nullptr;
    QLabel *rf24gRxWaiTimeLabel = nullptr;
};

// The real window on its 2.4G page over one simulated board (RfTestFixture), with the receive
// count-down five times faster than the clock: a 5 s count-down passes in 1 s.
class Rf24gFixture : public RfTestFixture
{
public:
    // The count-down label's text of value in color.
    static QString countDownHtml(int value, const QColor &color);

protected:
    static constexpr double COUNT_DOWN_SCALE = 0.2;

    // A 2.4G frame (0A 31 ...) as it was written to the board, and by which thread.
    struct SentFrame
    {
        ByteList bytes;
        bool gui_thread = false;
    };
    using Fault = std::function<void(SimBoard &)>;

    void SetUp() override;

    // Builds the window on the 2.4G page with these settings applied first.
    void startPage(std::initializer_list<std::pair<const char *, int>> settings = {});
    // startPage, opens the device in hand-open mode and forgets what the board got so far.
    void startOpened(std::initializer_list<std::pair<const char *, int>> settings = {});

    Rf24gRfTest &rf() const;
    const Rf24gWidgets &page() const { return page_widgets; }
    void clickRf24gStart();
    bool waitRf24gIdle(int timeout_ms = 5000) const;

    // Every 2.4G frame written since the last forgetFrames, in order.
    std::vector<SentFrame> rf24gFrames() const;
    std::vector<ByteList> rf24gBytes() const;
    void forgetFrames();
    // fault runs on the board right before it gets the nth (1-based) frame that starts with
    // prefix, so it acts on the reply to that frame.
    void faultOnFrame(const ByteList &prefix, int nth, Fault fault);
    // The count-down label's texts as the test runs sent them, in order.
    QStringList countDownTexts() const;

    static void setIntCfg(const char *key, int value);
    static std::optional<int> intCfg(const char *key);

    // Frames by name.
    static const ByteList START;
    static const ByteList END;

private:
    struct Writes
    {
        std::mutex mutex;
        std::vector<SentFrame> frames;
        ByteList fault_prefix;
        int fault_nth = 0;
        int fault_seen = 0;
        Fault fault;
    };

    Rf24gWidgets page_widgets;
    std::shared_ptr<Writes> writes = std::make_shared<Writes>();
    QStringList count_down;
};
