#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Decimal text of value, as "%d" formats it: a "-" for negatives, no padding.
inline QString IntToStr(std::int32_t value) { return QString::number(value); }

}  // namespace platform
