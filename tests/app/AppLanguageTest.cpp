#include "gol/AppLanguage.h"
#include "language/LanguageControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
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
        // Standard buttons, in every dialog, take the tool's own labels.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
                  c.chinese ? QStringLiteral("是(Y)") : QStringLiteral("&Yes"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  c.chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
    }
}

// The Chinese file dialog's Cancel and a Chinese message box's OK carry the tool's labels.
TEST(AppLanguage, FileDialogAndMessageBoxButtonsSpeakChinese)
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const LanguageControl language(c.model);
        AppLanguage::apply(*qApp, language);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), c.cancel);
        QMessageBox box(QMessageBox::Information, QStringLiteral("title"), QStringLiteral("text"),
                        QMessageBox::Ok);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), c.ok);
    }
}

} // namespace
