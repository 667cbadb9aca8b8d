#include "gol/AppLanguage.h"

#include "language/LanguageControl.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's Chinese texts except the standard button labels (context QPlatformTheme): the
// message-box style sheet finds those buttons by their English texts and relabels them with
// the tool's own labels, so they must stay untranslated.
class QtTextTranslator final : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0) {
            return QString();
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
// installation, where windeployqt puts them). windeployqt ships one catalogue, qt_zh_CN.qm,
// that combines the modules' own; Qt's translation folder holds qt_zh_CN.qm only as a list of
// the modules' catalogues, and qtbase_zh_CN.qm beside it.
bool loadChinese(QTranslator &translator)
{
    const QStringList folders = {QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/translations"),
                                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString &name : {QStringLiteral("qt_zh_CN"), QStringLiteral("qtbase_zh_CN")}) {
        for (const QString &folder : folders) {
            if (translator.load(name, folder)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void AppLanguage::apply(QApplication &app, const LanguageControl &language)
{
    app.setStyleSheet(language.getLanguageMegBoxType());
    // Chinese is every model but English, as in the text lookup.
    const bool chinese = !language.isEnglishModel();
    QTranslator &translator = qtTranslator();
    if (chinese && !installed) {
        installed = (!translator.isEmpty() || loadChinese(translator)) &&
                    QCoreApplication::installTranslator(&translator);
    } else if (!chinese && installed) {
        QCoreApplication::removeTranslator(&translator);
        installed = false;
    }
}

bool AppLanguage::qtTranslationInstalled()
{
    return installed;
}
