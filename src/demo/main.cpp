#include "SimBackend.h"
#include "main_face/AppStart.h"

// The tool with one simulated board plugged in, found at once by the default USB settings.
int main(int argc, char **argv)
{
    return AppStart::run(argc, argv,
                         QStringLiteral("The RF test tool with a simulated radio board plugged "
                                        "in: every screen works without hardware."),
                         [] {
                             auto backend = std::make_shared<SimBackend>();
                             // A demo session may last days: the board need not remember
                             // every frame it exchanged.
                             backend->addBoard()->setRecording(false);
                             return backend;
                         });
}
