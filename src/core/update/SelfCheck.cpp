/*
 * Collects one readable line for each missing need: libcurl through HttpGet, libzip, and the
 * shipped logo found through ShippedFiles; an empty list means all three are present.
 */
#include "update/SelfCheck.h"

#include "fun/Libzip.h"
#include "res/ShippedFiles.h"
#include "update/HttpGet.h"

#include <QFileInfo>

QStringList SelfCheck::problems()
{
    QStringList missing;
    if (!HttpGet::isAvailable()) {
        missing << QStringLiteral("libcurl cannot be loaded");
    }
    if (libzip() == nullptr) {
        missing << QStringLiteral("libzip cannot be loaded");
    }
    const QString icon = ShippedFiles::locate(QStringLiteral("res/image/logo.ico"));
    if (!QFileInfo(icon).isFile()) {
        missing << QStringLiteral("shipped file missing: ") + icon;
    }
    return missing;
}
