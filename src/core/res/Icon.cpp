/*
 * Maps a fixed set of icon ids to file names under icon_path and loads them as a QIcon, QPixmap or
 * QImage. findFile() uses the built path when it exists and otherwise asks ShippedFiles::locate.
 * An unknown id gives an empty icon or nullopt.
 */
#include "res/Icon.h"

#include "fun/FunBase.h"
#include "res/ShippedFiles.h"

#include <QFileInfo>

namespace {

struct IconFile
{
    const char *id;
    const char *file;
};

const IconFile kIconFiles[] = {
    {ICON_LOGO, "logo.ico"},         {ICON_HELP_FILE, "help_file.ico"}, {ICON_SELECT, "sel.ico"},
    {ICON_LANGUAGE, "language.ico"}, {ICON_BLANK, "blank.ico"},
};

} // namespace

QString Icon::getIconPath(const QString &id) const
{
    for (const IconFile &icon : kIconFiles) {
        if (id == QLatin1String(icon.id)) {
            // The path is a backslash, icon_path, a backslash and the file name; for ICON_LOGO it
            // ends in \logo.ico.
            return QLatin1Char('\\') + icon_path + QLatin1Char('\\') + QLatin1String(icon.file);
        }
    }
    return QString();
}

QString Icon::getRealPath(const QString &path) const
{
    return FunBase::getRealPath(path);
}

QString Icon::findFile(const QString &id) const
{
    const QString path = getIconPath(id);
    return QFileInfo::exists(path) ? path : ShippedFiles::locate(path);
}

QIcon Icon::getIcon(const QString &id) const
{
    if (getIconPath(id).isEmpty()) {
        return QIcon();
    }
    QIcon icon;
    icon.addPixmap(QPixmap(findFile(id)), QIcon::Normal, QIcon::Off);
    return icon;
}

std::optional<QPixmap> Icon::getPixMap(const QString &id) const
{
    // A known id gives a value even when the file cannot be loaded; the pixmap is then null.
    if (getIconPath(id).isEmpty()) {
        return std::nullopt;
    }
    return QPixmap(findFile(id));
}

std::optional<QImage> Icon::getImage(const QString &id) const
{
    if (getIconPath(id).isEmpty()) {
        return std::nullopt;
    }
    return QImage(findFile(id));
}
