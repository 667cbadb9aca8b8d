/*
 * Starts the application with its description and a factory for the hidapi board backend.
 */
#include "main_face/AppStart.h"
#include "usb_hid/HidapiBackend.h"

int main(int argc, char **argv)
{
    return AppStart::run(
        argc, argv,
        QStringLiteral("RF test tool for USB HID radio boards (Bluetooth LE and 2.4G)."),
        [] { return std::make_shared<HidapiBackend>(); });
}
