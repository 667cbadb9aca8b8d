#pragma once

#include "Verdict.h"

#include <QLabel>

#include <optional>

// The large PASS / FAIL sign of the last run, with the missed limit and what was measured
// under a FAIL. GUI thread only.
class VerdictIndicator : public QLabel
{
    Q_OBJECT

public:
    explicit VerdictIndicator(QWidget *parent = nullptr);

    // Call only once the record is stored (ResultStore::append returned true).
    void showVerdict(const Verdict &verdict);
    // Blank, as while a run is under way.
    void clearVerdict();
    std::optional<Verdict> verdict() const { return shown; }
    // Texts in the current language.
    void reflashView();

private:
    std::optional<Verdict> shown;
};
