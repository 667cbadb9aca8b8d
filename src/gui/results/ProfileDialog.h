#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

// Chooses a product profile from the profiles in the folder (ProfileFolder), the current one
// selected; names the folder, where profiles are made by saving a configuration. OK is enabled
// while a profile is selected. GUI thread only.
class ProfileDialog : public QDialog
{
    Q_OBJECT

public:
    ProfileDialog(const QString &folder, const QStringList &names, const QString &current,
                  QWidget *parent = nullptr);

    // The selected profile; empty when none.
    QString chosen() const;
    void reflashView();

private:
    QString folder;
    QLabel *hint;
    QListWidget *list;
};
