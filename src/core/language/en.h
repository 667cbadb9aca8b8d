#pragma once

#include "language/TextEntry.h"

namespace en {

// The English text of every text key, in key order.
extern const TextTable english_str_dict;

} // namespace en
