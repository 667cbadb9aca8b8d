/*
 * Polls standard output once without waiting, and reports the reader gone only on an error or
 * hang-up.
 */
#include "OutputPipe.h"

#include <poll.h>
#include <unistd.h>

namespace OutputPipe {

bool readerGone()
{
    pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

void keepBytesUnchanged() {}

} // namespace OutputPipe
