#include "gol/AppLanguage.h"

#include "language/LanguageControl.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's Chinese texts, the standard button labels (context QPlatformTheme) taken from the tool's
// own table: the same labels the message-box style sheet gives in English mode, now on every
// standard button (a file dialog's Cancel too), so the style sheet's English selectors find
// nothing left to relabel in Chinese mode.
class QtTextTranslator final : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0) {
            const QString label = LanguageControl::chineseButtonLabel(QString::fromUtf8(source));
            if (!label.isEmpty()) {
                return label;
            }
        }
        return QTranslator::translate(context, source, disambiguation, n);
    }
};

QTranslator &qtTranslator()
{
    static QtTextTranslator translator;
    return translator;
}

bool installed = false;

// Qt's translation folder, or the translations folder beside the program (a Windows
// installation, where windeployqt puts them).
bool loadChinese(QTranslator &translator)
{
    const QString name = QStringLiteral("qtbase_zh_CN");
    return translator.load(name, QLibraryInfo::location(QLibraryInfo::TranslationsPath)) ||
           translator.load(name, QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/translations"));
}

} // namespace

void AppLanguage::apply(QApplication &app, const LanguageControl &language)
{
    app.setStyleSheet(language.getLanguageMegBoxType());
    // Chinese is every model but English, as in the text lookup.
    const bool chinese = !language.isEnglishModel();
    QTranslator &translator = qtTranslator();
    if (chinese && !installed) {
        // Without Qt's translation file the button labels still come from the tool's table.
        if (translator.isEmpty()) {
            loadChinese(translator);
        }
        // Installed also when empty, though Qt then answers false.
        QCoreApplication::installTranslator(&translator);
        installed = true;
    } else if (!chinese && installed) {
        QCoreApplication::removeTranslator(&translator);
        installed = false;
    }
}

bool AppLanguage::qtTranslationInstalled()
{
    return installed;
}
