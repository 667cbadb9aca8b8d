#pragma once

#include <QString>

// The program's identity and its version arithmetic. Every field is fixed at
// construction, so any thread may read it.
class Version
{
public:
    Version();

    const QString name;
    const int version;
    const QString tool_name;
    const QString tool_build_time;
    const QString update_http_url;
    const QString res_file_path;
    const QString help_cn_file_name;
    const QString help_en_file_name;
    // The maker's minisign public key (build setting); update packages must carry its signature.
    const QString update_public_key;

    // "a.b.ccc" or "a.b.ccc.ddd" for the number v; -1 means this program's own.
    QString calcVersionStr(int v = -1) const;
    // name + "_V" + version text + suffix, e.g. "VorlinUsbDeviceRFTool_V0.0.009.exe".
    QString getName(int v = -1, const QString &suffix = QString()) const;
};
