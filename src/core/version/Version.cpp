/*
 * Builds the program's identity from build settings and writes a version number as text: the
 * ten-millions and millions digits give the first two parts, and the lowest six digits give two
 * zero-padded groups of three.
 */
#include "version/Version.h"

#include "RfToolUpdate.h"
#include "RfToolVersion.h"

namespace {

// Scheme, host and port of the update server come from the build; the query is fixed.
constexpr char kUpdateQuery[] = "/software/version.php?api=1&name=VorlinMRfTool&ini=1";

QString groupOfThree(int value)
{
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

} // namespace

// tool_name calls getName(), which reads name and version; both are declared before tool_name, so
// they are already set here.
Version::Version()
    : name(QStringLiteral(RFTOOL_NAME)), version(RFTOOL_VERSION_NUMBER), tool_name(getName()),
      tool_build_time(QStringLiteral(RFTOOL_RELEASE_TIME)),
      update_http_url(QStringLiteral(RFTOOL_UPDATE_URL_BASE) + QLatin1String(kUpdateQuery)),
      res_file_path(QStringLiteral("res/file")),
      help_cn_file_name(QStringLiteral("Vorlin USB 设备 RF 测试工用户指南.pdf")),
      help_en_file_name(QStringLiteral("Vorlin Usb Device Rf Test Tool user's guide.pdf")),
      update_public_key(QStringLiteral(RFTOOL_UPDATE_PUBLIC_KEY))
{}

QString Version::calcVersionStr(int v) const
{
    if (v == -1) {
        v = version;
    }
    QString text = QString::number((v / 10000000) % 10) + QLatin1Char('.') +
                   QString::number((v / 1000000) % 10) + QLatin1Char('.') +
                   groupOfThree((v / 1000) % 1000);
    if (v % 1000 > 0) {
        text += QLatin1Char('.') + groupOfThree(v % 1000);
    }
    return text;
}

QString Version::getName(int v, const QString &suffix) const
{
    return name + QLatin1String("_V") + calcVersionStr(v) + suffix;
}
