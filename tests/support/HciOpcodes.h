#pragma once

// HCI opcodes as the board receives them.
inline constexpr int OP_RESET = 0x0C03;
inline constexpr int OP_LE_END = 0x201F;
inline constexpr int OP_LE_RX = 0x2033;
inline constexpr int OP_LE_TX = 0x2034;
inline constexpr int OP_TX_POWER = 0xFFC3;
inline constexpr int OP_RSSI = 0xFFCA;
inline constexpr int OP_TONE = 0xFFCB;
inline constexpr int OP_PACKET_COUNT = 0xFFD1;
