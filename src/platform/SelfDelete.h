#pragma once

#include <QString>

namespace platform {

// Starts the removal script written at script_path (see SelfDeleteScript) in the script's own
// folder, so that no folder it removes is its current one, without a window and without
// waiting for it: on Windows the shell's open action with the window hidden, elsewhere /bin/sh
// detached from this process so that it outlives it. False when it could not start.
bool startSelfDelete(const QString &script_path);

} // namespace platform
