/*
 * Saves a grab of a shown widget as a PNG named after the shot and the current language, into
 * RFTOOL_RESULTS_SHOT_DIR when it is set, else into the given folder.
 */
#include "WidgetShot.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

void saveWidgetShot(QWidget &w, const QString &name, const QString &folder)
{
    const QString shot_dir = qEnvironmentVariable("RFTOOL_RESULTS_SHOT_DIR");
    const QDir out(shot_dir.isEmpty() ? folder : shot_dir);
    const QString lang =
        gol::language->isEnglishModel() ? QStringLiteral("en") : QStringLiteral("cn");
    w.show();
    // The window has to be exposed and its pending events processed before the grab, or the
    // picture could show an unpainted window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(out.filePath(name + QStringLiteral("_") + lang + ".png")));
}
