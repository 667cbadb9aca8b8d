/*
 * Runs gol::init on the test application from an empty temporary working directory, with or
 * without a start-up settings file there, and checks the shared context it builds. Every global
 * pointer is set while main_dlg stays null, the language model and USB_VID come from the file, and
 * the application style sheet is the language's message-box sheet with the matching OK label.
 */
#include "gol/gol.h"

#include "config/FaceConfig.h"
#include "fun/Fun.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "version/Version.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct StartCase
{
    const char *name;
    const char *settings; // nullptr: no start-up settings file
    int model;
    const char *ok_label;
    int usb_vid;
};

class GolInitTest : public ::testing::TestWithParam<StartCase>
{
protected:
    // init reads the settings file from the current directory, so each case switches into its own
    // temporary directory and resets the shared settings first.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        FaceConfig::resetToDefaults();
    }
    void TearDown() override
    {
        // Restoring these keeps later tests free of this start-up's directory, settings and button
        // labels.
        QDir::setCurrent(previous);
        FaceConfig::resetToDefaults();
        qApp->setStyleSheet(QString());
    }

    QTemporaryDir dir;
    QString previous;
};

// The start-up settings file in the working directory decides the language,
// the message-box labels and the settings.
TEST_P(GolInitTest, BuildsTheSharedContext)
{
    const StartCase &c = GetParam();
    if (c.settings) {
        // The QFile closes at the end of this block, so the bytes are on disk before init reads
        // them.
        QFile file(QStringLiteral("VorlinUsbDeviceRFTool.temp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.settings);
    }

    gol::init(qApp);

    EXPECT_EQ(gol::main_app, qApp);
    EXPECT_EQ(gol::main_dlg, nullptr);
    ASSERT_TRUE(gol::version && gol::icon && gol::face_cfg && gol::language && gol::fun &&
                gol::font);
    EXPECT_EQ(gol::language->getModel(), c.model);
    EXPECT_EQ(gol::face_cfg->getIntCfg(FACE_I_USB_VID), c.usb_vid);
    EXPECT_EQ(qApp->styleSheet(), gol::language->getLanguageMegBoxType());
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("[text=\"OK\"] { qproperty-text: \"") +
                                            QString::fromUtf8(c.ok_label)));
    EXPECT_EQ(gol::language->getStr(view_str::OK_STR), QString::fromUtf8(c.ok_label));
}

// getModel reports LGM_CN for LANGUAGE=2 here, while a LanguageControl built with 2 directly keeps
// 2, so the model init passes on is not the raw file value.
const StartCase kStartCases[] = {
    {"NoFile", nullptr, LGM_CN, "确定", 1133},
    {"English", "LANGUAGE=1\nUSB_VID=4660\n", LGM_EN, "OK", 4660},
    // A model outside the known ones is read as the default, Chinese.
    {"UnknownModelReadsChinese", "LANGUAGE=2\n", LGM_CN, "确定", 1133},
    // A Latin-1 byte costs only its own line.
    {"Latin1ByteLosesItsLineOnly", "LANGUAGE=1\nUSB_DEV=caf\xE9\nUSB_VID=4660\n", LGM_EN, "OK",
     4660},
};

INSTANTIATE_TEST_SUITE_P(StartUp, GolInitTest, ::testing::ValuesIn(kStartCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
