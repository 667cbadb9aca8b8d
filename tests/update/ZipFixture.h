#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Writes a real zip archive (libzip) with the given entries in this order; an
// entry name ending in "/" is a folder. True on success.
bool makeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries);
