/*
 * Keeps the handle's width and rounded stylesheet in step; setHandleWidth clamps the width,
 * applies it and restyles.
 */
#include "splitter/Splitter.h"

#include <algorithm>

Splitter::Splitter(QWidget *parent) : QSplitter(parent), handle_width(handleWidth())
{
    applyHandleStyle();
}

void Splitter::setHandleWidth(int width)
{
    handle_width = std::max(width, 3);
    QSplitter::setHandleWidth(handle_width);
    applyHandleStyle();
}

void Splitter::applyHandleStyle()
{
    setStyleSheet(
        QStringLiteral("QSplitter::handle{background:rgba(0,191,255,100);border-radius:%1px;}")
            .arg(handle_width / 2));
}
