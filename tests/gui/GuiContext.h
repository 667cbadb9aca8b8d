#pragma once

#include <QString>

// The shared context for the widget tests of this folder: built once per process in a
// temporary working folder (no start-up settings file there), then put back to Chinese and
// default settings by reset() before each test.
class GuiContext
{
public:
    static void reset();
    // The temporary working folder.
    static QString workDir();
};
