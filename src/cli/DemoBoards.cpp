/*
 * Builds a SimBackend holding request.demo_boards simulated boards, numbered from 1. Each board's
 * path, serial number and last MAC byte come from its number, and the request's demo options are
 * applied board by board. scheduleUnplugs finds boards again by the same path.
 */
#include "DemoBoards.h"

#include "SimBackend.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace {

QByteArray boardPath(int number)
{
    return QByteArrayLiteral("sim-hidraw") + QByteArray::number(number);
}

} // namespace

namespace DemoBoards {

std::shared_ptr<SimBackend> make(const CliRequest &request)
{
    auto backend = std::make_shared<SimBackend>();
    for (int number = 1; number <= request.demo_boards; ++number) {
        SimBoard::Identity identity;
        identity.path = boardPath(number);
        // Board 7 gets serial SIM0007; numbers above 9999 simply get more digits.
        identity.serial_number = QString("SIM%1").arg(number, 4, 10, QChar('0'));
        const std::shared_ptr<SimBoard> board = backend->addBoard(identity);
        // Cast to one byte: board 257 would share its last MAC byte with board 1.
        const auto last = static_cast<std::uint8_t>(number);
        board->setMac({0x11, 0x22, 0x33, 0x44, 0x55, last});
        board->setPairMac({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, last});
        // A run may last hours; the board need not remember every frame.
        board->setRecording(false);
        // Every board gets the same reply latency.
        board->setReportDelay(request.demo_latency_ms);
        if (request.demo_rx_count) {
            board->setReceiveCount(*request.demo_rx_count);
        }
        const auto &faulty = request.demo_faulty;
        if (std::find(faulty.begin(), faulty.end(), number) != faulty.end()) {
            // It still tells who it is, then leaves every test command unanswered.
            board->setSilentGroup(0x30, true);
            board->setSilentGroup(0x31, true);
        }
        const auto &denied = request.demo_denied;
        // Set for every board, so a board not listed gets access explicitly allowed.
        board->setAccessDenied(std::find(denied.begin(), denied.end(), number) != denied.end());
    }
    return backend;
}

void scheduleUnplugs(const std::shared_ptr<SimBackend> &backend, const CliRequest &request,
                     QObject *context)
{
    for (const int number : request.demo_unplug) {
        const std::shared_ptr<SimBoard> board = backend->findBoard(boardPath(number));
        // One 500 ms timer per listed board, all counted from this call; a timer does not fire
        // once context is destroyed.
        QTimer::singleShot(500, context, [board] { board->unplug(); });
    }
}

} // namespace DemoBoards
