#pragma once
// Numbers as UCS-2 text, thousands separators, and the insertion of a value
// into a translated sentence at a tag unit. Results always terminate within
// capacity (units of the whole dst buffer) when capacity > 0.
#include <cstdint>

namespace Qorv {

// Decimal text with leading zeros up to minDigits places. At most
// min(10, capacity - 1) places (one less after a minus sign); a number with
// more digits keeps its lowest ones. Capacity below 2 gives "".
void NumToNWString(char16_t* dst, int32_t value, uint32_t capacity, uint32_t minDigits);
// Groups the integer digits of a number ("-1234567.5" -> "-1,234,567.5").
// Text that is not a plain number, or whose result would not fit, is copied
// unchanged (cut at capacity - 1). dst and src the same buffer: no change.
void AddNumericSeparators(char16_t* dst, const char16_t* src, uint32_t capacity, char16_t separator);
// Replaces the first tag unit of src by value; later tags stay. The result
// is cut at capacity - 1 units.
void ReplaceTag(char16_t* dst, uint32_t capacity, const char16_t* src, const char16_t* value, char16_t tag);

} // namespace Qorv
