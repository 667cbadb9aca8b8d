/*
 * Defines the two Qt style sheet texts declared in the header as raw string literals, so the text
 * is kept exactly as written, line breaks included. Both are plain null-terminated arrays; nothing
 * here applies them to a widget.
 */
#include "res/StyleSheets.h"

// Zero-size add-line and sub-line subcontrols remove the arrow buttons, and zero-size transparent
// pages leave only the 10px handle with its 5px radius; the track is tinted (alpha 30 of 255) only
// while the mouse is over it.
const char scroll_bar_content[] = R"(QScrollBar:vertical {
    background: transparent;
    width: 10px;
    margin: 0px;
    padding-top: 0px;
    padding-bottom: 0px;
}
QScrollBar:horizontal {
    background: transparent;
    height: 10px;
    margin: 0px;
    padding-left: 0px;
    padding-right: 0px;
}
QScrollBar:vertical:hover, QScrollBar:horizontal:hover {
    background: rgba(0, 191, 255, 30);
    border-radius: 5px;
}
QScrollBar::handle:vertical, QScrollBar::handle:vertical:hover {
    background: rgba(0, 191, 255, 100);
    width: 10px;
    border-radius: 5px;
    border: none;
}
QScrollBar::handle:horizontal, QScrollBar::handle:horizontal:hover {
    background: rgba(0, 191, 255, 100);
    height: 10px;
    border-radius: 5px;
    border: none;
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
    width: 0px;
    background: transparent;
}
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {
    height: 0px;
    background: transparent;
}
QScrollBar::sub-line:vertical {
    height: 0px;
    width: 0px;
    background: transparent;
    subcontrol-position: top;
}
QScrollBar::add-line:vertical {
    height: 0px;
    width: 0px;
    background: transparent;
    subcontrol-position: bottom;
}
QScrollBar::sub-line:horizontal {
    height: 0px;
    width: 0px;
    background: transparent;
    subcontrol-position: left;
}
QScrollBar::add-line:horizontal {
    height: 0px;
    width: 0px;
    background: transparent;
    subcontrol-position: right;
}
)";

// The hover rule comes after the selected rule with equal weight, so a hovered selected tab takes
// the yellow hover text; removing the pane border leaves the tab content without a frame.
const char tab_widget_content[] = R"(QTabBar::tab {
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    padding-top: 4px;
    padding-bottom: 4px;
    padding-left: 16px;
    padding-right: 16px;
}
QTabBar::tab:!selected {
    background: rgb(255, 255, 255);
    color: rgb(0, 0, 0);
}
QTabBar::tab:selected {
    background: rgb(120,200,255);
    color: rgb(0, 0, 0);
}
QTabBar::tab:hover {
    background: rgb(120,200,255);
    color: rgb(255, 255, 0);
}
QTabWidget::pane {
    border: none;
}
)";
