#pragma once

#include <zip.h>

// The libzip functions the archive unpacking uses. The library, with the compression and
// crypto libraries it depends on, is opened by the first unpack: an update, not every start
// of the tool, pays for loading it.
struct Libzip
{
#ifdef _WIN32
    void (*error_init)(zip_error_t *error) = nullptr;
    void (*error_fini)(zip_error_t *error) = nullptr;
    zip_source_t *(*source_win32w_create)(const wchar_t *name, zip_uint64_t start,
                                          zip_int64_t length, zip_error_t *error) = nullptr;
    zip_t *(*open_from_source)(zip_source_t *source, int flags, zip_error_t *error) = nullptr;
    void (*source_free)(zip_source_t *source) = nullptr;
#else
    zip_t *(*open)(const char *path, int flags, int *error) = nullptr;
#endif
    void (*discard)(zip_t *archive) = nullptr;
    zip_int64_t (*get_num_entries)(zip_t *archive, zip_flags_t flags) = nullptr;
    void (*stat_init)(zip_stat_t *stat) = nullptr;
    const char *(*get_name)(zip_t *archive, zip_uint64_t index, zip_flags_t flags) = nullptr;
    int (*stat_index)(zip_t *archive, zip_uint64_t index, zip_flags_t flags,
                      zip_stat_t *stat) = nullptr;
    int (*file_get_external_attributes)(zip_t *archive, zip_uint64_t index, zip_flags_t flags,
                                        zip_uint8_t *opsys, zip_uint32_t *attributes) = nullptr;
    zip_file_t *(*fopen_index)(zip_t *archive, zip_uint64_t index, zip_flags_t flags) = nullptr;
    zip_int64_t (*fread)(zip_file_t *file, void *buffer, zip_uint64_t length) = nullptr;
    int (*fclose)(zip_file_t *file) = nullptr;
};

// Null when libzip cannot be loaded; then no archive opens.
const Libzip *libzip();
