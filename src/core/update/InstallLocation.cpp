#include "update/InstallLocation.h"

#include "fun/FunBase.h"
#include "update/InstallManifest.h"
#include "version/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QVector>

#ifndef Q_OS_WIN
namespace {

bool isUnderUsr(const QString &path)
{
    return path.startsWith(QLatin1String("/usr/"));
}

// The names dpkg may list the file under: as given, with links resolved, and (merged /usr)
// without the leading /usr.
QSet<QByteArray> listedNames(const QString &program)
{
    QSet<QByteArray> names;
    for (const QString &path :
         {QFileInfo(program).absoluteFilePath(), QFileInfo(program).canonicalFilePath()}) {
        if (path.isEmpty()) {
            continue;
        }
        names.insert(QFile::encodeName(path));
        if (isUnderUsr(path)) {
            names.insert(QFile::encodeName(path.mid(4)));
        }
    }
    return names;
}

bool listedByDpkg(const QString &program)
{
    const QByteArray admin = qgetenv("DPKG_ADMINDIR");
    const QDir info(QFile::decodeName(admin.isEmpty() ? QByteArray("/var/lib/dpkg") : admin) +
                    QStringLiteral("/info"));
    // Each list holds one path per line: a whole line equal to one of the names.
    QVector<QByteArray> lines;
    for (const QByteArray &name : listedNames(program)) {
        lines << '\n' + name + '\n';
    }
    for (const QString &list : info.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile file(info.filePath(list));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = '\n' + file.readAll();
        for (const QByteArray &line : lines) {
            if (text.contains(line)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace
#endif

InstallLocation InstallLocation::ofThisProcess()
{
    // On Windows the run mode follows the name the program was started with.
    return locate(QCoreApplication::applicationFilePath(), FunBase::checkSelfMode());
}

InstallLocation InstallLocation::ofProgram(const QString &program)
{
#ifdef Q_OS_WIN
    const int run_mode = FunBase::checkSelfMode(QFileInfo(program).absoluteFilePath());
#else
    const int run_mode = FunBase::checkUnixSelfMode(QFileInfo(program).absolutePath());
#endif
    return locate(program, run_mode);
}

InstallLocation InstallLocation::locate(const QString &program, int run_mode)
{
    InstallLocation location;
    const QFileInfo info(program);
    location.program = info.absoluteFilePath();
    location.folder = info.absolutePath();
    location.run_mode = run_mode;
    // A folder an install or an update filled, with its manifest, is the program's own.
    const QString manifest =
        QDir(location.folder).filePath(InstallManifest::fileName(Version().name));
    if (run_mode == 1 && QFileInfo(manifest).isFile()) {
        location.run_mode = 2;
    }
    location.packaged = isPackageManaged(location.program);
    return location;
}

QString InstallLocation::unpackPlace() const
{
    return run_mode == 2 ? QDir::cleanPath(folder + QStringLiteral("/..")) : folder;
}

bool InstallLocation::isPackageManaged(const QString &program)
{
#ifdef Q_OS_WIN
    Q_UNUSED(program)
    return false;
#else
    const QFileInfo info(program);
    return isUnderUsr(info.absoluteFilePath()) || isUnderUsr(info.canonicalFilePath()) ||
           listedByDpkg(program);
#endif
}
