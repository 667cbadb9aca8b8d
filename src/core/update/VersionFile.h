#pragma once

#include <QByteArray>
#include <QString>

// The update server's version file: a "version" line, a "fileurl" line and, for packaged
// installs, an optional "deburl" line naming the version's Debian package.
class VersionFile
{
public:
    int version = -1; // -1: no usable version line
    QString url;      // "": no fileurl line
    QString deb_url;  // "": no deburl line

    // Reads the lines in order; see the .cpp for the exact rules.
    static VersionFile parse(const QString &text);
    // Decodes a response body by its declared charset; UTF-8 when none is
    // declared or the declared one is unknown.
    static QString decode(const QByteArray &body, const QByteArray &charset);
};
