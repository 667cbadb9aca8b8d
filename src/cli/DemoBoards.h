#pragma once

#include "CliRequest.h"

#include <memory>

class QObject;
class SimBackend;

// The simulated boards of --demo: demo_boards boards with the default search ids, paths
// "sim-hidraw1", "sim-hidraw2", ... and distinct MACs, with the test knobs of the request
// applied (boards that answer no test command, a reply latency, a fixed received count).
namespace DemoBoards {

std::shared_ptr<SimBackend> make(const CliRequest &request);
// Unplugs the boards of --demo-unplug half a second from now (timers of context's thread).
void scheduleUnplugs(const std::shared_ptr<SimBackend> &backend, const CliRequest &request,
                     QObject *context);

} // namespace DemoBoards
