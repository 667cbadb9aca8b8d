/*
 * Lists the given profile names and selects the one equal to current when it is present. The hint
 * shows the folder path. OK is enabled only while an item is current, and a double click accepts
 * as well. chosen() reads the selection after exec().
 */
#include "ProfileDialog.h"

#include "gol/gol.h"
#include "language/view_str.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ProfileDialog::ProfileDialog(const QString &folder, const QStringList &names,
                             const QString &current, QWidget *parent)
    : QDialog(parent), folder(folder), hint(new QLabel(this)), list(new QListWidget(this))
{
    setObjectName(QStringLiteral("profileDialog"));
    list->setObjectName(QStringLiteral("profileList"));
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list->addItems(names);
    // The match is exact; when current is not among the names, nothing is selected and OK starts
    // disabled.
    const auto found = list->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) {
        list->setCurrentItem(found.first());
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(list->currentItem() != nullptr);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(list);
    layout->addWidget(buttons);
    connect(list, &QListWidget::currentItemChanged, this,
            [ok](QListWidgetItem *item) { ok->setEnabled(item != nullptr); });
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reflashView();
    setMinimumWidth(420);
}

QString ProfileDialog::chosen() const
{
    return list->currentItem() != nullptr ? list->currentItem()->text() : QString();
}

void ProfileDialog::reflashView()
{
    setWindowTitle(gol::text(view_str::PROFILE_TITLE_STR));
    // The folder goes on a line of its own, written with the platform's separators.
    hint->setText(gol::text(view_str::PROFILE_HINT_STR) + QLatin1Char('\n') +
                  QDir::toNativeSeparators(folder));
}
