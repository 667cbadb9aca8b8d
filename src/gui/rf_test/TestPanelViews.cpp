/*
 * Draws a test panel's Start button in one of three looks and shows or withdraws the stop
 * question. Every text comes from gol::text at call time, so calling these again after a language
 * change shows the new language.
 */
#include "rf_test/TestPanelViews.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/ButtonLook.h"

#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {

using gol::text;

} // namespace

void TestPanelViews::reflashStartBtView(QPushButton *button, StartLook look)
{
    switch (look) {
    case StartLook::Start:
        ButtonLook::show(button, QColor(0, 200, 0), text(view_str::START_TEST_STR),
                         QStyle::SP_MediaPlay);
        break;
    case StartLook::Running:
        ButtonLook::show(button, QColor(255, 100, 0), text(view_str::TEST_RUNING_STR),
                         QStyle::SP_MediaStop);
        break;
    case StartLook::Stop:
        ButtonLook::show(button, QColor(200, 0, 0), text(view_str::STOP_TEST_STR),
                         QStyle::SP_MediaPause);
        break;
    }
}

void TestPanelViews::setStopAskView(const MessageCallback &answer)
{
    // The title STOP_TEST_STR is also how closeStopAskView finds this box again, so both places
    // must use the same text.
    gol::main_dlg->setViewMessageBox(
        text(view_str::STOP_TEST_STR), 1, QMessageBox::Question,
        gol::font->formatHtml(text(view_str::TEST_RUNING_STR), 4, WARNING_COLOR, true),
        gol::font->formatHtml(text(view_str::STOP_ASK_STR), 4, FAIL_COLOR, true), answer);
}

void TestPanelViews::closeStopAskView()
{
    // Only the topmost modal widget is looked at. Both the title and a No button must match, so
    // any other message box that happens to be open is left alone. Clicking No closes the box the
    // way a user's No would, and answer then gets false.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box != nullptr && box->windowTitle() == text(view_str::STOP_TEST_STR) &&
        box->button(QMessageBox::No) != nullptr) {
        box->button(QMessageBox::No)->click();
    }
}
