#pragma once

// HCI packet-indicator bytes of the UART transport.
enum HciPackType : int
{
    HCI_Command_packet = 0x01,
    HCI_ACL_Data_packet = 0x02,
    HCI_Event_packet = 0x04,
    HCI_ISO_Data_Packet = 0x05,
};

// Opcode group field (the top 6 bits of an opcode).
enum HciOpCodeOgf : int
{
    BT_OGF_LINK_CTRL = 0x01,
    BT_OGF_BASEBAND = 0x03,
    BT_OGF_INFO = 0x04,
    BT_OGF_STATUS = 0x05,
    BT_OGF_LE = 0x08,
    BT_OGF_VS = 0x3F,
};

// Opcode command field (the low 10 bits) of the standard commands the tests know.
enum HciOpCodeOcf : int
{
    HCI_Reset = 0x003,
    HCI_LE_RX_V3 = 0x04F,
    HCI_LE_RX_V2 = 0x033,
    HCI_LE_RX_V1 = 0x01D,
    HCI_LE_TX_V3 = 0x050,
    HCI_LE_TX_V2 = 0x034,
    HCI_LE_TX_V1 = 0x01E,
    HCI_LE_END = 0x01F,
};

// Event code of the Command Complete event.
inline constexpr int HCI_CMD_COMPLETE_EVT = 0x0E;
// Largest parameter list an HCI command or event can carry (one length byte).
inline constexpr int HCI_MAX_PARAMETER_LEN = 255;
