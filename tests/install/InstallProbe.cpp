// Copied beside an installed program and started from another folder, it looks up the
// program's icons and help documents exactly as the program does and says what it found.
// Exit code 0 when every file was found and read.

#include "res/Icon.h"
#include "res/ShippedFiles.h"
#include "version/Version.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const Icon icon;
    const Version version;
    bool ok = true;
    for (const char *id : {ICON_LOGO, ICON_HELP_FILE, ICON_SELECT, ICON_LANGUAGE, ICON_BLANK}) {
        const std::optional<QPixmap> pixmap = icon.getPixMap(QLatin1String(id));
        const bool found = pixmap && !pixmap->isNull();
        std::printf("%s %s\n", found ? "found" : "MISSING", id);
        ok = ok && found;
    }
    for (const QString &name : {version.help_cn_file_name, version.help_en_file_name}) {
        const QString path = ShippedFiles::locate(version.res_file_path + QLatin1Char('/') + name);
        const bool found = QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
        std::printf("%s %s\n", found ? "found" : "MISSING", path.toLocal8Bit().constData());
        ok = ok && found;
    }
    return ok ? 0 : 1;
}
