/*
 * Never detects a closed reader, and switches stdout and stderr to binary mode through the C
 * runtime.
 */
#include "OutputPipe.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace OutputPipe {

bool readerGone()
{
    return false;
}

void keepBytesUnchanged()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace OutputPipe
