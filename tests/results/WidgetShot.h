#pragma once

class QString;
class QWidget;

// Shows w and saves a picture of it as <name>_<cn|en>.png (the current language) into
// $RFTOOL_RESULTS_SHOT_DIR when it is set, to look at them, else into folder.
void saveWidgetShot(QWidget &w, const QString &name, const QString &folder);
