/*
 * Tries each candidate name and version in order and keeps the first library that loads, marking
 * it complete.
 */
#include "fun/LazyLibrary.h"

LazyLibrary::LazyLibrary(std::initializer_list<Candidate> candidates)
{
    for (const Candidate &candidate : candidates) {
        library.setFileNameAndVersion(candidate.first, candidate.second);
        if (library.load()) {
            complete_ = true;
            return;
        }
    }
}
