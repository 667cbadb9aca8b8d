#pragma once

#include "rf_test/HciCommandPacket.h"
#include "rf_test/HciEventPacket.h"

// An HCI command together with the one Command Complete event it accepts as its reply.
// Command objects are used by one thread at a time.
class HciCommand : public HciCommandPacket
{
public:
    // A Reset opcode, no parameters, and a reply without parameters (04 0E 00).
    HciCommand();

    // True only for a reply equal, byte for byte, to the expected event packet, except
    // Num_HCI_Command_Packets (parameter byte 0), which a controller may set to any value.
    bool checkCmdReport(const ByteList &report) const;
    const HciEventPacket &getReportData() const { return report_data; }

protected:
    // Sets the opcode and the parameters and expects Command Complete with status success,
    // followed by the template of the command's return values.
    HciCommand(int ogf, int ocf, const ByteList &parameters, const ByteList &return_values = {});

    // True when the report has the expected packet's length and its first head_len bytes
    // equal those of the expected packet, Num_HCI_Command_Packets aside (the bytes behind
    // them are return values).
    bool checkReportHead(const ByteList &report, std::size_t head_len) const;

    HciEventPacket report_data;
};
