#include "main_face/AppStart.h"
#include "usb_hid/HidapiBackend.h"

int main(int argc, char **argv)
{
    return AppStart::run(argc, argv, [] { return std::make_shared<HidapiBackend>(); });
}
