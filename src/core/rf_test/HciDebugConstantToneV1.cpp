/*
 * Sets up the vendor constant-tone command with one parameter byte, the channel, starting at
 * channel 0.
 */
#include "rf_test/HciDebugConstantToneV1.h"

namespace {
constexpr int OCF_CONSTANT_TONE = 0x3CB;
} // namespace

HciDebugConstantToneV1::HciDebugConstantToneV1()
    : HciChannelCommand(BT_OGF_VS, OCF_CONSTANT_TONE, {0x00})
{}
