#include "main_face/LineDbStatusView.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "res/Font.h"

LineDbStatusView::LineDbStatusView(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lineDbStatusLabel"));
    // The status bar's look: its height, font and colours.
    setFixedHeight(30);
    setFont(QFont(QStringLiteral("Times New Roman"), 10));
    setStyleSheet(QStringLiteral("background-color: rgb(0, 85, 255); color: rgb(255, 255, 255);"));
    setContentsMargins(8, 0, 8, 0);
    // A long error text is cut at the window's edge (the whole of it is the tool tip) instead
    // of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide(); // until the first attempt to reach the database
}

void LineDbStatusView::showStatus(const LineDbStatus &shown)
{
    status = shown;
    reflashView();
    show();
}

void LineDbStatusView::reflashView()
{
    const QString text = status.text(*gol::language);
    setText(gol::font->formatHtml(text.toHtmlEscaped(), 3,
                                  status.connected ? SUCCESS_COLOR : FAIL_COLOR, true));
    setToolTip(text);
}
