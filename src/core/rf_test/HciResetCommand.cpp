/*
 * Builds HCI Reset in the baseband group with an empty parameter list.
 */
#include "rf_test/HciResetCommand.h"

HciResetCommand::HciResetCommand() : HciCommand(BT_OGF_BASEBAND, HCI_Reset, {}) {}
