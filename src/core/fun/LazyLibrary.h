#pragma once

#include <QLibrary>
#include <QString>

#include <initializer_list>
#include <utility>

// A shared library opened when a feature first needs it, and its functions. Linking it instead
// would load it and everything it depends on at every start of the program, also when the
// feature is never used. Resolve every function, then check complete().
class LazyLibrary
{
public:
    // A name and a file version ("curl", "4" for libcurl.so.4 on Linux; QLibrary adds the
    // platform's prefix and suffix, and Windows has no file versions).
    using Candidate = std::pair<QString, QString>;

    // Opens the first candidate that loads.
    explicit LazyLibrary(std::initializer_list<Candidate> candidates);

    template <class Function> void resolve(Function &function, const char *symbol)
    {
        function = reinterpret_cast<Function>(library.resolve(symbol));
        complete_ = complete_ && function != nullptr;
    }

    // Whether the library was found and every function resolved so far exists in it.
    bool complete() const { return complete_; }

    // The function table of a library opened by the first call (thread-safe): resolve fills
    // the table from the library; null when no candidate loads or a function is missing.
    template <class Functions, class Resolve>
    static const Functions *functionsOnce(std::initializer_list<Candidate> candidates,
                                          Resolve resolve)
    {
        static const Functions *const loaded = [&]() -> const Functions * {
            static LazyLibrary library(candidates);
            static Functions functions;
            resolve(library, functions);
            return library.complete() ? &functions : nullptr;
        }();
        return loaded;
    }

private:
    QLibrary library;
    bool complete_ = false;
};
