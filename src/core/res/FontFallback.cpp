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
    if (chinese.isEmpty()) {
        return chinese;
    }
    // Qt tries a family's substitutes, for every character, before the system's own fallbacks:
    // the face it resolved to comes first, so that Latin text keeps it.
    QStringList substitutes;
    if (drawn.compare(family, Qt::CaseInsensitive) != 0) {
        substitutes << drawn;
    }
    substitutes << chinese;
    for (const QString &known : QFont::substitutes(family)) {
        if (!substitutes.contains(known, Qt::CaseInsensitive)) {
            substitutes << known;
        }
    }
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, substitutes);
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
