#pragma once

#include "rf_test/HciCommand.h"

// HCI Reset (0x0C03): no parameters, accepts exactly 04 0E 04 01 03 0C 00.
class HciResetCommand final : public HciCommand
{
public:
    HciResetCommand();
};
