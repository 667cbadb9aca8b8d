#include "gol/AppLanguage.h"
#include "language/LanguageControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The context menu of the read-only log panes and the file dialogs' buttons.
QString selectAll()
{
    return QCoreApplication::translate("QWidgetTextControl", "Select All");
}

QString openButton()
{
    return QCoreApplication::translate("QFileDialog", "&Open");
}

TEST(AppLanguage, QtsOwnTextsFollowTheToolsLanguage)
{
    struct Case
    {
        int model;
        bool chinese;
    };
    // Switching back and forth, and a model that is neither (Chinese, as the text lookup).
    const Case cases[] = {
        {LGM_CN, true}, {LGM_EN, false}, {2, true}, {LGM_CN, true}, {LGM_EN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const LanguageControl language(c.model);
        AppLanguage::apply(*qApp, language);
        EXPECT_EQ(qApp->styleSheet(), language.getLanguageMegBoxType());
        EXPECT_EQ(AppLanguage::qtTranslationInstalled(), c.chinese);
        EXPECT_EQ(selectAll(), c.chinese ? QStringLiteral("全选") : QStringLiteral("Select All"));
        EXPECT_EQ(openButton(), c.chinese ? QStringLiteral("打开(&O)") : QStringLiteral("&Open"));
        // Standard buttons keep the English text that the style sheet's selectors look for.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }
}

// The standard buttons of other dialogs take the same labels as the message boxes': the file
// dialog's Cancel in Chinese is "取消", a results dialog's OK "确定".
TEST(AppLanguage, FileDialogAndDialogButtonsSpeakTheLanguage)
{
    struct Case
    {
        int model;
        QString cancel;
        QString ok;
    };
    const Case cases[] = {
        {LGM_CN, QStringLiteral("取消"), QStringLiteral("确定")},
        {LGM_EN, QStringLiteral("Cancel"), QStringLiteral("OK")},
        {LGM_CN, QStringLiteral("取消"), QStringLiteral("确定")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const LanguageControl language(c.model);
        AppLanguage::apply(*qApp, language);
        QFileDialog dialog(nullptr, QStringLiteral("t"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *file_buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_NE(file_buttons, nullptr);
        EXPECT_EQ(file_buttons->button(QDialogButtonBox::Cancel)->text(), c.cancel);
        QDialog other;
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &other);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), c.ok);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), c.cancel);
    }
}

} // namespace
