#include "res/FontFallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

void FontFallback::applyToFormFont()
{
#ifndef Q_OS_WIN
    // Windows links a Chinese face to Times New Roman itself.
    applyTo(QString::fromLatin1(FORM_FAMILY));
#endif
}

QString FontFallback::applyTo(const QString &family)
{
    const QFontDatabase database;
    // The face the family resolves to (fontconfig maps Times New Roman to its twin).
    const QString drawn = QFontInfo(QFont(family)).family();
    if (database.writingSystems(drawn).contains(QFontDatabase::SimplifiedChinese)) {
        return drawn;
    }
    const QString chinese = chineseFamily();
    QStringList substitutes = QFont::substitutes(family);
    if (!chinese.isEmpty() && substitutes.value(0) != chinese) {
        substitutes.removeAll(chinese);
        substitutes.prepend(chinese);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, substitutes);
    }
    return chinese;
}

QString FontFallback::chineseFamily()
{
    const QFontDatabase database;
    const QStringList installed = database.families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : preferredFamilies()) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return installed.value(0);
}

QStringList FontFallback::preferredFamilies()
{
    return {QStringLiteral("Noto Serif CJK SC"),   QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Serif SC"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("AR PL UMing CN"),      QStringLiteral("AR PL UKai CN")};
}
