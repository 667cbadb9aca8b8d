#pragma once

#include "EngineSettings.h"

class FaceConfig;

// The engine's settings from the settings store, as the panels would hold them after
// reading it: list indices as stored, yes/no settings as booleans.
namespace ConfigEngineSettings {

EngineSettings fromConfig(const FaceConfig &cfg);

} // namespace ConfigEngineSettings
