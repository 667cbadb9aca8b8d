#include "OutputPipe.h"

namespace OutputPipe {

bool readerGone()
{
    return false;
}

} // namespace OutputPipe
