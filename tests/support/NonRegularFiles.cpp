/*
 * Makes the FIFO and the /dev/zero link that tests need, and frees a blocked FIFO reader; on
 * Windows each call does nothing or returns false.
 */
#include "NonRegularFiles.h"

#include <QFile>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace NonRegularFiles {

bool makeFifo(const QString &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

bool linkEndlessDevice(const QString &path)
{
    return exist && QFile::link(QStringLiteral("/dev/zero"), path);
}

void releaseFifoReader(const QString &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
#else
    // Nonblocking, so this open never waits when no reader is there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
    }
#endif
}

} // namespace NonRegularFiles
