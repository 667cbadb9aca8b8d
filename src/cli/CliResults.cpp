/*
 * Prepares the results side before any board runs: open loads the limits, then the station file
 * with the request's station options over it, then opens the results database. It stops at the
 * first step that fails, with the reason in error. storePath and stored read through the store
 * that open created, so they need a successful open first.
 */
#include "CliResults.h"

#include "CliSettings.h"
#include "LimitsFile.h"
#include "ResultStore.h"
#include "StationFile.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "version/Version.h"

#include <QFileInfo>

CliResults::CliResults() = default;
CliResults::~CliResults() = default;

bool CliResults::open(const CliRequest &request, QString &error)
{
    if (!request.limits_file.isEmpty() || !request.profile.isEmpty()) {
        TestLimits loaded;
        FileProblem problem;
        // When both --profile and --limits are given, the profile wins: the limits come from the
        // profile's settings file, and limits_file is not read.
        const bool read = request.profile.isEmpty()
                              ? LimitsFile::load(request.limits_file, loaded, &problem)
                              : LimitsFile::loadFromConfig(
                                    CliSettings::profileFile(request.profile), loaded, &problem);
        if (!read) {
            error =
                QString("Cannot use the limits file %1").arg(problem.text(LanguageControl(LGM_EN)));
            return false;
        }
        // When neither option is given, limits_ stays unset, so hasLimits is false and limits()
        // hands every run an empty TestLimits.
        limits_ = loaded;
    }
    if (!readStation(request, error)) {
        return false;
    }
    // This check comes before the ResultStore is built, so a link is refused before anything opens
    // or creates a file at that path.
    if (!request.results_file.isEmpty() && QFileInfo(request.results_file).isSymLink()) {
        error = QString("The results database '%1' is a symbolic link; name the file itself.")
                    .arg(request.results_file);
        return false;
    }
    const QString path =
        request.results_file.isEmpty() ? ResultStore::defaultPath() : request.results_file;
    store_ = std::make_unique<ResultStore>(path);
    if (!store_->open()) {
        error = QString("Cannot open the results database '%1': %2").arg(path, store_->lastError());
        return false;
    }
    return true;
}

bool CliResults::readStation(const CliRequest &request, QString &error)
{
    // The window's station file, in the working folder as the settings file; a missing one is
    // no station context.
    FileProblem problem;
    const QString path = StationFile::pathBeside(Version().name + QStringLiteral(".temp"));
    // Only a missing station file is let through. Any other load problem ends open before the
    // database is touched.
    if (!StationFile::load(path, station_, &problem) &&
        problem.reason_key != view_str::FILE_MISSING_STR) {
        error =
            QString("Cannot use the station file %1").arg(problem.text(LanguageControl(LGM_EN)));
        return false;
    }
    // Each option replaces its field only when it was given. An option given as an empty string
    // still clears the file's value.
    const auto take = [](const std::optional<QString> &given, QString &field) {
        if (given) {
            field = *given;
        }
    };
    take(request.operator_id, station_.operator_id);
    take(request.station, station_.station);
    take(request.product, station_.product);
    take(request.work_order, station_.work_order);
    take(request.serial, station_.serial);
    if (!request.profile.isEmpty()) {
        station_.profile = request.profile;
    }
    return true;
}

// store_ is only set by open, so this and stored need open to have got that far.
QString CliResults::storePath() const
{
    return store_->path();
}

std::optional<ResultRecord> CliResults::stored(const QString &record_id) const
{
    return store_->record(record_id);
}
