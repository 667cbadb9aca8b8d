/*
 * Supplies the process-wide libzip function table, loaded on the first call and shared by every
 * later one. It is null when no candidate loads or any listed symbol is missing, since each failed
 * resolve clears completeness.
 */
#include "fun/Libzip.h"

#include "fun/LazyLibrary.h"

const Libzip *libzip()
{
    // Candidates are tried in order: file versions 4 and 5 first, then the unversioned name, then
    // the MinGW-style DLL name.
    return LazyLibrary::functionsOnce<Libzip>(
        {{QStringLiteral("zip"), QStringLiteral("4")},
         {QStringLiteral("zip"), QStringLiteral("5")},
         {QStringLiteral("zip"), QString()},
         // A MinGW build names the DLL libzip.dll; QLibrary adds no "lib" on Windows.
         {QStringLiteral("libzip"), QString()}},
        [](LazyLibrary &library, Libzip &functions) {
#ifdef _WIN32
            // Windows resolves the wide-path source functions instead of zip_open, matching the
            // two branches of openArchive; a table missing any of them is null.
            library.resolve(functions.error_init, "zip_error_init");
            library.resolve(functions.error_fini, "zip_error_fini");
            library.resolve(functions.source_win32w_create, "zip_source_win32w_create");
            library.resolve(functions.open_from_source, "zip_open_from_source");
            library.resolve(functions.source_free, "zip_source_free");
#else
            library.resolve(functions.open, "zip_open");
#endif
            library.resolve(functions.discard, "zip_discard");
            library.resolve(functions.get_num_entries, "zip_get_num_entries");
            library.resolve(functions.stat_init, "zip_stat_init");
            library.resolve(functions.get_name, "zip_get_name");
            library.resolve(functions.stat_index, "zip_stat_index");
            library.resolve(functions.file_get_external_attributes,
                            "zip_file_get_external_attributes");
            library.resolve(functions.fopen_index, "zip_fopen_index");
            library.resolve(functions.fread, "zip_fread");
            library.resolve(functions.fclose, "zip_fclose");
        });
}
