#pragma once

// Slim translucent scroll bars without arrows, for the two log panes.
extern const char scroll_bar_content[];
// Rounded tabs: white when idle, light blue when selected, yellow text under the
// mouse. Set on the main window's central widget so it reaches every tab widget.
extern const char tab_widget_content[];
