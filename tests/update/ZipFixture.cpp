/*
 * Builds a test zip archive on disk from in-memory name and data pairs, adding folders, files and
 * Unix executable modes in order, and writes it only if every entry was added.
 */
#include "ZipFixture.h"

#include <QFile>

#include <zip.h>

bool makeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries,
             const QStringList &executables)
{
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto &[name, data] : entries) {
        const QByteArray utf8 = name.toUtf8();
        // A trailing slash marks a folder entry, which carries no data; a failed add clears ok but
        // the loop still goes on.
        if (name.endsWith(QLatin1Char('/'))) {
            ok = ok && zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // libzip reads the buffer at zip_close: keep it alive until then.
        zip_source_t *source =
            zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = source == nullptr
                                      ? -1
                                      : zip_file_add(archive, utf8.constData(), source,
                                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that zip_file_add did not take is still ours to free.
            zip_source_free(source);
            ok = false;
        } else if (executables.contains(name)) {
            // 0100755 is the regular-file type bits plus mode 0755, shifted into the upper 16 bits
            // where Unix attributes live.
            ok = ok && zip_file_set_external_attributes(archive, zip_uint64_t(index), 0,
                                                        ZIP_OPSYS_UNIX, 0100755u << 16) == 0;
        }
    }
    if (!ok) {
        // Discarding writes nothing to disk.
        zip_discard(archive);
        return false;
    }
    // The archive is only written here, so a write failure also returns false.
    return zip_close(archive) == 0;
}
