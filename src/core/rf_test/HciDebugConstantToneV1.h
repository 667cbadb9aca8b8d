#pragma once

#include "rf_test/HciChannelCommand.h"

// Vendor constant tone (0xFFCB): sends an unmodulated carrier on one channel.
class HciDebugConstantToneV1 final : public HciChannelCommand
{
public:
    HciDebugConstantToneV1();
};
