#pragma once

#include "rf_test/HciCommand.h"

// HCI Reset (0x0C03): no parameters, accepts 04 0E 04 nn 03 0C 00 (nn any).
class HciResetCommand final : public HciCommand
{
public:
    HciResetCommand();
};
