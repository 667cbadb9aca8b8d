#include <QCoreApplication>

#include <gtest/gtest.h>

// The engine's tests run without any widget: a core application gives them an event loop for
// the engine's queued signals.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
