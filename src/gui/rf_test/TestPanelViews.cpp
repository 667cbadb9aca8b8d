#include "rf_test/TestPanelViews.h"

#include "fun/Fun.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"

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
        button->setText(text(view_str::START_TEST_STR));
        button->setStyleSheet(QStringLiteral("color: rgb(0, 200, 0);"));
        button->setIcon(Fun::getStyleIcon(QStyle::SP_MediaPlay));
        break;
    case StartLook::Running:
        button->setText(text(view_str::TEST_RUNING_STR));
        button->setStyleSheet(QStringLiteral("color: rgb(255, 100, 0);"));
        button->setIcon(Fun::getStyleIcon(QStyle::SP_MediaStop));
        break;
    case StartLook::Stop:
        button->setText(text(view_str::STOP_TEST_STR));
        button->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
        button->setIcon(Fun::getStyleIcon(QStyle::SP_MediaPause));
        break;
    }
}

void TestPanelViews::setStopAskView(const MessageCallback &answer)
{
    gol::main_dlg->setViewMessageBox(
        text(view_str::STOP_TEST_STR), 1, QMessageBox::Question,
        gol::font->formatHtml(text(view_str::TEST_RUNING_STR), 4, WARNING_COLOR, true),
        gol::font->formatHtml(text(view_str::STOP_ASK_STR), 4, FAIL_COLOR, true), answer);
}

void TestPanelViews::closeStopAskView()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box != nullptr && box->windowTitle() == text(view_str::STOP_TEST_STR) &&
        box->button(QMessageBox::No) != nullptr) {
        box->button(QMessageBox::No)->click();
    }
}
