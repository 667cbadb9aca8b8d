#pragma once

#include <QStringList>

// What this copy of the program needs beyond starting: the libraries it opens only when a
// feature first needs them (libcurl for updates, libzip for unpacking them) and its shipped
// files. A new version answers its self-check with this (NewVersionCheck).
class SelfCheck
{
public:
    // What is missing, one line each; empty when nothing is.
    static QStringList problems();
};
