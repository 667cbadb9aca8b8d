/*
 * Builds what is needed to run the grant helper for one vendor and product id pair. The ids are
 * formatted once as four hex digits, and pkexec is looked up once at construction. program and
 * arguments serve a pkexec start, and manualCommand gives the sudo line.
 */
#include "device_access/AccessGrant.h"

#include "RfToolGrant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One argument for a POSIX shell: single quotes, a quote inside closed and escaped.
QString shellQuoted(QString text)
{
    // Example: a'b becomes 'a'\''b', which the shell reads back as a'b.
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

AccessGrant::AccessGrant(int vendor_id, int product_id)
    : vendor_(hexId(vendor_id)), product_(hexId(product_id)),
      pkexec_(QStandardPaths::findExecutable(QStringLiteral("pkexec")))
{}

QString AccessGrant::hexId(int id)
{
    // Masking keeps the low 16 bits, so there are always four digits: 0x12 gives "0012".
    return QStringLiteral("%1").arg(id & 0xFFFF, 4, 16, QLatin1Char('0'));
}

QString AccessGrant::idsText(int vendor_id, int product_id)
{
    return hexId(vendor_id) + QLatin1Char(':') + hexId(product_id);
}

QString AccessGrant::helperPath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/" RFTOOL_GRANT_HELPER);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // cleanPath folds the relative step from the program's folder into a plain path.
    return QDir::cleanPath(folder +
                           QStringLiteral("/" RFTOOL_LIBEXEC_FROM_BIN "/" RFTOOL_GRANT_HELPER));
}

bool AccessGrant::viaPkexec() const
{
    // Empty when findExecutable found no pkexec on the search path.
    return !pkexec_.isEmpty();
}

QString AccessGrant::program() const
{
    return pkexec_;
}

QStringList AccessGrant::arguments() const
{
    return {helperPath(), vendor_, product_};
}

QString AccessGrant::manualCommand() const
{
    return QStringLiteral("sudo ") + shellQuoted(helperPath()) + QLatin1Char(' ') + vendor_ +
           QLatin1Char(' ') + product_;
}
