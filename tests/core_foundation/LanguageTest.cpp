/*
 * Checks the Chinese and English text tables and LanguageControl, which picks between them by
 * model. The table tests require the same keys in the same order with non-empty texts, and pin
 * some exact strings. The model tests show how known, unknown and explicit models choose a table.
 * The style-sheet tests count the per-button rules of the message-box sheet and show that, once
 * set on the application, the sheet really relabels QMessageBox buttons.
 */
#include "language/LanguageControl.h"
#include "language/cn.h"
#include "language/en.h"
#include "language/view_str.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(TextTables, SameKeysInSameOrderAndNoEmptyText)
{
    QSet<QString> seen;
    // Both tables are read by the same index up to TEXT_KEY_COUNT, so keys must match position by
    // position, not just as sets; the QSet catches a key that appears twice.
    for (size_t i = 0; i < TEXT_KEY_COUNT; ++i) {
        const TextEntry &zh = cn::chinese_str_dict[i];
        const TextEntry &en = en::english_str_dict[i];
        ASSERT_NE(zh.key, nullptr) << i;
        ASSERT_NE(en.key, nullptr) << i;
        EXPECT_STREQ(zh.key, en.key) << i;
        EXPECT_TRUE(zh.text && *zh.text) << zh.key;
        EXPECT_TRUE(en.text && *en.text) << en.key;
        EXPECT_FALSE(seen.contains(QString::fromLatin1(zh.key))) << zh.key;
        seen.insert(QString::fromLatin1(zh.key));
    }
    // Tying the first and last entries to two known keys fixes both ends of the table.
    EXPECT_STREQ(cn::chinese_str_dict.front().key, view_str::UPDATE_STR);
    EXPECT_STREQ(cn::chinese_str_dict.back().key, view_str::CFG_SAVE_FAIL_STR);
}

TEST(TextTables, ExactTexts)
{
    struct Case
    {
        const char *key;
        const char *english;
        const char *chinese;
    };
    const Case cases[] = {
        {view_str::CURRENT_VERSION_STR, "Current version: ", "当前版本："},
        {view_str::SEVER_VERSION_STR, "Server Version: ", "服务器版本："},
        {view_str::DEV_VERSION_STR, "Version: ", "版本号："},
        {view_str::DEV_PAIR_MAC_STR, "Pair MAC Addr: ", "配对 MAC 地址："},
        {view_str::V_UPDATE_ASK_STR, "A new version \"%s\" is found\nDo you want to update?",
         "发现新版本 \"%s\"\n是否要更新？"},
        {view_str::YES_STR, "Yes", "是（Y）"},
        {view_str::CHECK_UPDATE_FAIL_STR, "Failed to detect version update!", "检测版本更新失败!"},
        {view_str::CH_FREQ_STR, "Frequency:", "频率:"},
        {view_str::USB_OPEN_FAIL_STR, "Failed to open because the USB device is occupied.",
         "打开失败，USB 设备被占用。"},
        {view_str::TEST_RUNING_STR, "Runing ...", "测试中 ..."},
        {view_str::KEEP_SEND_STR, "0: Keep Sending", "0: 一直发射"},
    };
    const LanguageControl language;
    for (const Case &c : cases) {
        EXPECT_EQ(language.getEnglishStr(c.key), QString::fromUtf8(c.english)) << c.key;
        EXPECT_EQ(language.getChineseStr(c.key), QString::fromUtf8(c.chinese)) << c.key;
    }
    for (int model : {LGM_CN, LGM_EN}) {
        const QString line = language.getStr(view_str::COPYRIGHT, model);
        EXPECT_TRUE(line.contains(QStringLiteral("Vorlin"))) << model;
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << model;
    }
}

TEST(LanguageControl, ModelChoosesTheTable)
{
    struct Case
    {
        int model;
        bool chinese;
        bool english;
        const char *ok_text; // what the current model shows
    };
    // Unknown models such as 2 and -3 are neither Chinese nor English yet read the Chinese table,
    // and getModel still returns them unchanged; the sheet contains the Chinese OK label exactly
    // when the model is not English.
    const Case cases[] = {
        {LGM_CN, true, false, "确定"},
        {LGM_EN, false, true, "OK"},
        {2, false, false, "确定"}, // an unknown model reads Chinese
        {-3, false, false, "确定"},
    };
    for (const Case &c : cases) {
        const LanguageControl language(c.model);
        EXPECT_EQ(language.getModel(), c.model);
        EXPECT_EQ(language.isChineseModel(), c.chinese) << c.model;
        EXPECT_EQ(language.isEnglishModel(), c.english) << c.model;
        EXPECT_EQ(language.getStr(view_str::OK_STR), QString::fromUtf8(c.ok_text)) << c.model;
        EXPECT_EQ(language.getLanguageMegBoxType().contains(QStringLiteral("\"确定\"")), !c.english)
            << c.model;
    }

    LanguageControl language;
    // An explicit model overrides the current one for a single lookup, and an unknown or empty key
    // gives an empty string. setModel returns true only when the model actually changes, so LGM_CN
    // on a default object returns false.
    EXPECT_EQ(language.getStr(view_str::OK_STR, LGM_EN), QStringLiteral("OK"));
    EXPECT_EQ(language.getStr(view_str::OK_STR, 7), QStringLiteral("确定"));
    EXPECT_EQ(language.getStr(QStringLiteral("NO_SUCH_KEY")), QString());
    EXPECT_EQ(language.getEnglishStr(QString()), QString());
    EXPECT_FALSE(language.setModel(LGM_CN));
    EXPECT_TRUE(language.setModel(LGM_EN));
    EXPECT_EQ(language.getStr(view_str::OK_STR), QStringLiteral("OK"));
    EXPECT_FALSE(language.setModel(LGM_EN));
}

TEST(LanguageControl, MessageBoxSheetHasOneRulePerButton)
{
    const QString chinese = LanguageControl(LGM_CN).getLanguageMegBoxType();
    const QString english = LanguageControl(LGM_EN).getLanguageMegBoxType();
    // Both sheets carry 19 rules, each selecting a message-box button by its text, mnemonic
    // ampersand included, and setting the label shown; the English sheet maps &Yes to Yes without
    // the ampersand.
    EXPECT_EQ(chinese.count(QStringLiteral("QMessageBox QPushButton[text=")), 19);
    EXPECT_EQ(english.count(QStringLiteral("QMessageBox QPushButton[text=")), 19);
    EXPECT_TRUE(chinese.startsWith(
        QStringLiteral("QMessageBox QPushButton[text=\"OK\"] { qproperty-text: \"确定\"; }")));
    EXPECT_TRUE(chinese.contains(
        QStringLiteral("[text=\"N&o to All\"] { qproperty-text: \"全部都不\"; }")));
    EXPECT_TRUE(english.contains(QStringLiteral("[text=\"&Yes\"] { qproperty-text: \"Yes\"; }")));
    EXPECT_TRUE(english.contains(
        QStringLiteral("[text=\"Don't Save\"] { qproperty-text: \"Don't Save\"; }")));
}

// The sheet must really relabel Qt's buttons once set on the application.
TEST(LanguageControl, MessageBoxButtonsFollowTheSheet)
{
    struct Case
    {
        int model;
        const char *yes;
        const char *no;
        const char *ok;
    };
    const Case cases[] = {
        {LGM_CN, "是(Y)", "否(N)", "确定"},
        {LGM_EN, "Yes", "No", "OK"},
    };
    for (const Case &c : cases) {
        // qproperty-text from a style sheet is applied when a widget is polished, so the box is
        // shown and events are processed before the labels are read.
        qApp->setStyleSheet(LanguageControl(c.model).getLanguageMegBoxType());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.model;
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8(c.no)) << c.model;
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(c.ok)) << c.model;
        box.hide();
    }
    // Clearing the sheet keeps later tests from seeing relabelled buttons.
    qApp->setStyleSheet(QString());
}

} // namespace
