#pragma once

#include "language/TextEntry.h"

namespace cn {

// The Chinese text of every text key, in key order.
extern const TextTable chinese_str_dict;

} // namespace cn
