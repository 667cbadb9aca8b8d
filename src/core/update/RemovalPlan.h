#pragma once

#include <QString>
#include <QStringList>

// What removing one installed version takes: its files, then its folders, each folder only
// when nothing is left in it. Made from the version's manifest, so that files the user keeps
// in the same folders (settings, configuration files, results, captures, anything unknown)
// are never among them.
class RemovalPlan
{
public:
    QString program;     // the version's program: what is running until the old process ends
    QStringList files;   // absolute paths
    QStringList folders; // absolute paths, deepest first; removed only when empty

    // The version whose program is program: the files its manifest in that folder lists that
    // are unchanged since they were installed, the manifest itself and the manifest's folders.
    // Without a manifest only the program file itself. Nothing at or below keep (the new
    // version's folder) is ever included.
    static RemovalPlan forVersion(const QString &program, const QString &tool_name,
                                  const QString &keep = QString());

    bool isEmpty() const { return files.isEmpty() && folders.isEmpty(); }
    // Removes the files and then the folders that are empty now. Returns whether every file
    // is gone.
    bool carryOut() const;
};
