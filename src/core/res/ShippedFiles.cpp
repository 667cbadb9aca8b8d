#include "res/ShippedFiles.h"

#include "fun/FunBase.h"

#include "RfToolVersion.h"

#include <QDir>
#include <QFileInfo>

QString ShippedFiles::dataFolder()
{
    return QDir::cleanPath(FunBase::getBasePath() + QLatin1Char('/') +
                           QLatin1String(RFTOOL_DATA_FROM_BIN));
}

QString ShippedFiles::locate(const QString &path)
{
    const QString beside = FunBase::getRealPath(path);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // getRealPath's rules, applied to the data folder: the part after the base folder.
    const QString installed = dataFolder() + beside.mid(FunBase::getBasePath().size());
    return QFileInfo::exists(installed) ? installed : beside;
}
