#pragma once

class LanguageControl;
class QApplication;

// What the language model decides beyond the tool's own text tables: the message-box button
// style sheet and Qt's own translations, so that Qt's dialogs and menus (file dialogs, the
// context menus of the text panes) speak the tool's language. GUI thread.
class AppLanguage
{
public:
    AppLanguage() = delete;

    // Sets the application style sheet of the current model and installs Qt's Chinese
    // translation (qtbase_zh_CN) while the model shows Chinese, removing it otherwise. The
    // standard button labels stay out of it: the style sheet relabels message-box buttons by
    // their English texts. A missing translation file leaves Qt's texts in English.
    static void apply(QApplication &app, const LanguageControl &language);

    // Whether Qt's Chinese translation is installed now.
    static bool qtTranslationInstalled();
};
