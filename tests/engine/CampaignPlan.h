#pragma once

#include "EngineSettings.h"
#include "SimBoard.h"

#include <cstdint>
#include <optional>

// What one engine does in one run of the fault campaign, drawn from its seed: the family, mode
// and settings, and for a faulty board the random faults of its reports and a Stop or an unplug
// at a random moment. A test without an end is always stopped at last.
struct CampaignPlan
{
    enum class Action
    {
        None,
        Stop,
        Unplug,
    };

    EngineSettings settings;
    const char *mode = "";
    bool open_ended = false;
    std::optional<SimBoard::RandomFaults> faults;
    Action action = Action::None;
    int action_ms = 0;

    static CampaignPlan draw(std::uint32_t seed, bool faulty);
};
