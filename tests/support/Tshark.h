#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// tshark over a capture file, with the tool's vendor-frame dissector loaded as a user would
// without installing it (-X lua_script:FILE). Debian's Wireshark runs such scripts as root too
// (run_user_scripts_when_superuser = true in its init.lua); a tshark that refused them would
// leave the vendor frames undecoded, which problems() reports.
class Tshark
{
public:
    explicit Tshark(QString dissector);

    // One row per packet: the values of fields in order (several of one field joined by ',').
    // False, with error set, when tshark failed or could not load the dissector.
    bool fields(const QString &capture, const QStringList &fields, QVector<QStringList> &rows,
                QString &error) const;
    // The lines of the full decode (-V) that tell of a packet not decoded: malformed,
    // undecoded, or expert information of warning or error severity; each names its frame.
    bool problems(const QString &capture, QStringList &lines, QString &error) const;

private:
    bool run(const QStringList &arguments, QString &output, QString &error) const;

    const QString dissector;
};
