/*
 * Implements the shared test setup around one process-wide temporary folder: reset runs gol::init
 * once, while gol::version is still null, then on every call re-enters the folder, removes the
 * temp file, and restores default settings, Chinese and the language's application style sheet.
 */
#include "GuiContext.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void GuiContext::reset()
{
    if (gol::version == nullptr) {
        QDir::setCurrent(tempDir().path());
        gol::init(qApp);
    }
    QDir::setCurrent(tempDir().path());
    QFile::remove(QStringLiteral("VorlinUsbDeviceRFTool.temp"));
    FaceConfig::resetToDefaults();
    gol::language->setModel(LGM_CN);
    qApp->setStyleSheet(gol::language->getLanguageMegBoxType());
}

QString GuiContext::workDir()
{
    return tempDir().path();
}
