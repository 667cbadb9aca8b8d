/*
 * Wraps the thread's GetLastError value, and no code counts as a permission error.
 */
#include "SystemError.h"

#include <windows.h>

namespace platform {

void clearSystemError()
{
    SetLastError(ERROR_SUCCESS);
}

int lastSystemError()
{
    return static_cast<int>(GetLastError());
}

bool isPermissionError(int)
{
    return false;
}

} // namespace platform
