/*
 * Keeps a running tally of boards tested, passed and failed, and shows it in a grid of bold labels
 * with a reset button. addResult folds each result into the open board when the MAC repeats, or
 * counts a new board otherwise. countBoardAs then moves that board between the pass and fail
 * counts as its combined verdict changes. newBoard closes the open board, so the next result
 * counts anew even with the same MAC. Each change ends in reflashView, which rebuilds every text
 * from the counts and the last board's MAC and verdict.
 */
#include "AutoOpenTally.h"

#include "VerdictTexts.h"
#include "gol/gol.h"
#include "language/view_str.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel *makeLabel(QWidget *parent, int point_size)
{
    auto *label = new QLabel(parent);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(point_size);
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

AutoOpenTally::AutoOpenTally(QWidget *parent)
    : QWidget(parent), tested_label(makeLabel(this, 14)), passed_label(makeLabel(this, 14)),
      failed_label(makeLabel(this, 14)), last_label(makeLabel(this, 11)),
      reset_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("autoOpenTally"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(tested_label, 0, 0);
    layout->addWidget(passed_label, 0, 1);
    layout->addWidget(failed_label, 0, 2);
    // The last-board line spans columns 0 and 1 of row 1, leaving column 2 for the right-aligned
    // reset button.
    layout->addWidget(last_label, 1, 0, 1, 2);
    layout->addWidget(reset_button, 1, 2, Qt::AlignRight);
    connect(reset_button, &QPushButton::clicked, this, &AutoOpenTally::reset);
    // Fills the texts before the first show; with all counts at zero, the last-board line holds
    // only its title.
    reflashView();
}

void AutoOpenTally::newBoard()
{
    // Only closes the board: last_mac and last_kind stay, so the last line still shows the
    // previous board until its successor reports.
    board_open = false;
}

void AutoOpenTally::addResult(const QString &mac, const Verdict &verdict)
{
    // Stays empty when this result opens a board, so countBoardAs only adds to a count and does
    // not move one.
    std::optional<Verdict::Kind> old_kind;
    // A repeated MAC counts as the same board only while it is open; after newBoard() the same MAC
    // is tested again.
    if (board_open && mac == last_mac) {
        old_kind = last_kind;
    } else {
        ++tested_count;
        board_open = true;
    }
    // A fail stays a fail; a pass outweighs results without limits.
    Verdict::Kind kind = verdict.kind;
    // Worked cases: old Pass then NoLimits stays Pass; old Fail then Pass stays Fail; old Pass
    // then Fail becomes Fail; old NoLimits then Pass becomes Pass.
    if (old_kind && (*old_kind == Verdict::Kind::Fail ||
                     (*old_kind == Verdict::Kind::Pass && kind == Verdict::Kind::NoLimits))) {
        kind = *old_kind;
    }
    countBoardAs(old_kind, kind);
    last_mac = mac;
    last_kind = kind;
    reflashView();
}

void AutoOpenTally::countBoardAs(std::optional<Verdict::Kind> old_kind, Verdict::Kind new_kind)
{
    // Maps a verdict to its counter, or to null for NoLimits, so such a board changes only the
    // tested count.
    const auto count = [this](Verdict::Kind kind) -> int * {
        switch (kind) {
        case Verdict::Kind::Pass:
            return &passed_count;
        case Verdict::Kind::Fail:
            return &failed_count;
        case Verdict::Kind::NoLimits:
            break;
        }
        return nullptr;
    };
    // Example: a board first Pass, then Fail gives passed -1 and failed +1, while tested is
    // unchanged; Fail followed by Fail nets to zero.
    if (old_kind) {
        if (int *old_count = count(*old_kind)) {
            --*old_count;
        }
    }
    if (int *new_count = count(new_kind)) {
        ++*new_count;
    }
}

void AutoOpenTally::reset()
{
    board_open = false;
    // All three counts return to zero together, so passed + failed never exceeds tested.
    tested_count = passed_count = failed_count = 0;
    last_mac.clear();
    last_kind.reset();
    reflashView();
}

void AutoOpenTally::reflashView()
{
    tested_label->setText(
        QStringLiteral("%1 %2").arg(gol::text(view_str::RES_TALLY_TESTED_STR)).arg(tested_count));
    passed_label->setText(gol::colored(
        QStringLiteral("%1 %2").arg(gol::text(view_str::RES_TALLY_PASSED_STR)).arg(passed_count),
        VerdictTexts::color(Verdict::Kind::Pass)));
    failed_label->setText(gol::colored(
        QStringLiteral("%1 %2").arg(gol::text(view_str::RES_TALLY_FAILED_STR)).arg(failed_count),
        VerdictTexts::color(Verdict::Kind::Fail)));
    QString last = gol::text(view_str::RES_TALLY_LAST_STR);
    // Before any result, and after reset, only the title is shown.
    if (last_kind) {
        // The MAC is HTML-escaped so it shows as plain text beside the colored verdict.
        last += QStringLiteral(" ") + last_mac.toHtmlEscaped() + QStringLiteral(" ") +
                gol::colored(VerdictTexts::kindText(*last_kind), VerdictTexts::color(*last_kind));
    }
    last_label->setText(last);
    reset_button->setText(gol::text(view_str::RES_TALLY_RESET_STR));
}
