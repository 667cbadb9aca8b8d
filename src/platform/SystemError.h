#pragma once

// The calling thread's last system error, for libraries that report a failure only as a null
// result (hidapi's open).
namespace platform {

// Resets the last error, so that a value read afterwards belongs to the call in between.
void clearSystemError();

// errno on POSIX; GetLastError() on Windows.
int lastSystemError();

// Whether the error means the system refused this user access to a device file, something an
// access rule fixes. POSIX: EACCES and EPERM. Windows: never; an access-denied open of a HID
// device there means another program holds it exclusively, which no rule changes.
bool isPermissionError(int error);

} // namespace platform
