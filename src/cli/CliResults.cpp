#include "CliResults.h"

#include "LimitsFile.h"
#include "ResultStore.h"
#include "language/LanguageControl.h"

#include <QFileInfo>

CliResults::CliResults() = default;
CliResults::~CliResults() = default;

bool CliResults::open(const CliRequest &request, QString &error)
{
    if (!request.limits_file.isEmpty()) {
        TestLimits loaded;
        FileProblem problem;
        if (!LimitsFile::load(request.limits_file, loaded, &problem)) {
            error =
                QString("Cannot use the limits file %1").arg(problem.text(LanguageControl(LGM_EN)));
            return false;
        }
        limits_ = loaded;
    }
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

QString CliResults::storePath() const
{
    return store_->path();
}

std::optional<ResultRecord> CliResults::stored(const QString &record_id) const
{
    return store_->record(record_id);
}
