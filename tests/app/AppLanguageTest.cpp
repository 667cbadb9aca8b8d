#include "gol/AppLanguage.h"
#include "language/LanguageControl.h"

#include <QApplication>
#include <QCoreApplication>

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

} // namespace
