/*
 * Looks text keys up in two constant tables, each turned into a hash once on first use. It also
 * builds a style sheet that relabels the standard dialog buttons. The language is an atomic int
 * that setModel() swaps; getStr() uses the English hash only for LGM_EN and the Chinese one
 * otherwise.
 */
#include "language/LanguageControl.h"

#include "language/cn.h"
#include "language/en.h"

#include <QHash>

namespace {

QHash<QString, QString> makeLookup(const TextTable &table)
{
    QHash<QString, QString> lookup;
    // If a table held the same key twice, insert() would keep the later text.
    lookup.reserve(int(table.size()));
    for (const TextEntry &entry : table) {
        lookup.insert(QString::fromLatin1(entry.key), QString::fromUtf8(entry.text));
    }
    return lookup;
}

const QHash<QString, QString> &chineseLookup()
{
    // A function-local static is initialised once, on the first call, and thread-safely, so
    // lookups from several threads share one hash.
    static const QHash<QString, QString> lookup = makeLookup(cn::chinese_str_dict);
    return lookup;
}

const QHash<QString, QString> &englishLookup()
{
    static const QHash<QString, QString> lookup = makeLookup(en::english_str_dict);
    return lookup;
}

struct ButtonLabel
{
    const char *qt_text;
    const char *english;
    const char *chinese;
};

// QMessageBox's own button texts and the label each language shows instead.
const ButtonLabel kButtonLabels[] = {
    {"OK", "OK", "确定"},
    {"Open", "Open", "打开"},
    {"Save", "Save", "保存"},
    {"Cancel", "Cancel", "取消"},
    {"Close", "Close", "关闭"},
    {"Discard", "Discard", "不保存"},
    {"Don't Save", "Don't Save", "不保存"},
    {"Apply", "Apply", "应用"},
    {"Reset", "Reset", "重置"},
    {"Restore Defaults", "Restore Defaults", "恢复默认"},
    {"Help", "Help", "帮助"},
    {"Save All", "Save All", "保存全部"},
    {"&Yes", "Yes", "是(Y)"},
    {"Yes to &All", "Yes to All", "全部都是"},
    {"&No", "No", "否(N)"},
    {"N&o to All", "No to All", "全部都不"},
    {"Abort", "Abort", "终止"},
    {"Retry", "Retry", "重试"},
    {"Ignore", "Ignore", "忽略"},
};

QString buttonRules(const char *selector, bool english)
{
    QString rules;
    for (const ButtonLabel &b : kButtonLabels) {
        // Each label yields a rule such as QMessageBox QPushButton[text="Cancel"] {
        // qproperty-text: "Cancel"; }, matched against the button's current text.
        rules += QLatin1String(selector) + QStringLiteral(" QPushButton[text=\"") +
                 QString::fromUtf8(b.qt_text) + QStringLiteral("\"] { qproperty-text: \"") +
                 QString::fromUtf8(english ? b.english : b.chinese) + QStringLiteral("\"; }\n");
    }
    return rules;
}

// One rule per button text for the message boxes, then the same for the standard buttons of
// every other dialog (their QDialogButtonBox): Qt's standard button texts stay untranslated
// for the message-box selectors, so a file dialog's Cancel gets its label here.
QString messageBoxSheet(bool english)
{
    return buttonRules("QMessageBox", english) + buttonRules("QDialogButtonBox", english);
}

} // namespace

LanguageControl::LanguageControl(int model) : language_model(model) {}

bool LanguageControl::setModel(int model)
{
    // exchange() swaps and returns the old value in one step, so when two threads set the same new
    // model only one of them sees true.
    return language_model.exchange(model) != model;
}

int LanguageControl::getModel() const
{
    return language_model.load();
}

bool LanguageControl::isChineseModel() const
{
    return getModel() == LGM_CN;
}

bool LanguageControl::isEnglishModel() const
{
    return getModel() == LGM_EN;
}

QString LanguageControl::getStr(const QString &key, int model) const
{
    if (model < 0) {
        model = getModel();
    }
    return model == LGM_EN ? getEnglishStr(key) : getChineseStr(key);
}

QString LanguageControl::getChineseStr(const QString &key) const
{
    return chineseLookup().value(key);
}

QString LanguageControl::getEnglishStr(const QString &key) const
{
    return englishLookup().value(key);
}

QString LanguageControl::getLanguageMegBoxType() const
{
    // The sheet is rebuilt on every call, so it follows the model as it is at the time of the
    // call.
    return messageBoxSheet(isEnglishModel());
}
