#pragma once

#include <array>
#include <cstddef>

// One entry of a language table: a text key of view_str and its UTF-8 text.
struct TextEntry
{
    const char *key;
    const char *text;
};

inline constexpr std::size_t TEXT_KEY_COUNT = 273;

using TextTable = std::array<TextEntry, TEXT_KEY_COUNT>;
