#include "ConsoleOutput.h"

void ConsoleOutput::write(std::FILE *file, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n')) {
        bytes += '\n';
    }
    std::lock_guard<std::mutex> guard(mutex_);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fflush(file);
}
