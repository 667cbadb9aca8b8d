#pragma once

#include "main_face/MainDlg.h"

class QPushButton;

// The looks and questions the Bluetooth and 2.4G test panels share. GUI thread only.
class TestPanelViews final
{
public:
    TestPanelViews() = delete;

    enum class StartLook
    {
        Start,   // not running: START_TEST_STR, green, icon 61 (SP_MediaPlay)
        Running, // a test the user stops through the stop question: TEST_RUNING_STR, orange,
                 // icon 62 (SP_MediaStop)
        Stop,    // any other run: STOP_TEST_STR, red, icon 63 (SP_MediaPause)
    };

    // Text (current language), text colour and icon of a Start button (ButtonLook).
    static void reflashStartBtView(QPushButton *button, StartLook look);

    // The question before a running test is stopped: title STOP_TEST_STR, Yes/No, question
    // icon, TEST_RUNING_STR and STOP_ASK_STR in bold size 4; answer gets true for Yes. Shown
    // through the main window's message box (modal; answer runs after it closes).
    static void setStopAskView(const MessageCallback &answer);
    // Closes the stop question if it is open, as if answered No (the run ended by itself).
    static void closeStopAskView();
};
