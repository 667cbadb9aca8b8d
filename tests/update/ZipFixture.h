#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include <QStringList>

// Writes a real zip archive (libzip) with the given entries in this order; an
// entry name ending in "/" is a folder. The entries named in executables are
// stored as made on a Unix system with mode 0755. True on success.
bool makeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries,
             const QStringList &executables = QStringList());
