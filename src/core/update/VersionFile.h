#pragma once

#include <QByteArray>
#include <QString>

// The update server's version file: a "version" line and a "fileurl" line.
class VersionFile
{
public:
    int version = -1; // -1: no usable version line
    QString url;      // "": no fileurl line

    // Reads the lines in order; see the .cpp for the exact rules.
    static VersionFile parse(const QString &text);
    // Decodes a response body by its declared charset; UTF-8 when none is
    // declared or the declared one is unknown.
    static QString decode(const QByteArray &body, const QByteArray &charset);
};
