/*
 * Reads and resets errno, and counts EACCES and EPERM as permission errors.
 */
#include "SystemError.h"

#include <cerrno>

namespace platform {

void clearSystemError()
{
    errno = 0;
}

int lastSystemError()
{
    return errno;
}

bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace platform
