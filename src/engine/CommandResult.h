#pragma once

// Outcome of one command exchange with the board; every exchange of the tool reports one.
inline constexpr int CMD_OK = 1;             // sent, the reply arrived and matched
inline constexpr int CMD_TIMEOUT_NO_RPT = 0; // sent, no reply within the wait
inline constexpr int CMD_SEND_FAIL = -1;     // not sent (or not built)
inline constexpr int CMD_RPT_FAIL = -2;      // a reply arrived but did not match
