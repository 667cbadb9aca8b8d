#pragma once

class QApplication;
class QColor;
class QString;
class MainDlg;
class Version;
class Icon;
class FaceConfig;
class LanguageControl;
class Fun;
class Font;

// The process-wide shared context. The members are filled once by init() on the
// GUI thread before any other thread starts and are never replaced afterwards;
// main_dlg stays null until the main window's constructor stores itself.
// Background threads may read through version, language and font.
namespace gol {

extern QApplication *main_app;
extern MainDlg *main_dlg;
extern Version *version;
extern Icon *icon;
extern FaceConfig *face_cfg;
extern LanguageControl *language;
extern Fun *fun;
extern Font *font;

// Builds the context in its fixed order. Lives with the widget layer, which owns
// the application and Fun; the storage above belongs to the core so that core
// classes can reach the settings, texts and formatter.
void init(QApplication *app);

// The current language's text of a view_str key; any thread.
QString text(const char *key);
// A text in a colour, as the log, status and label texts write it; any thread.
QString colored(const QString &plain, const QColor &color);

} // namespace gol
