#pragma once
// The "DiscErrorMessages" block: a big-endian u32 language count; per language
// a code field (the three-letter code and a terminator) and the u32 offset of
// its string table from the start of the data; then the tables, each in the
// ".tbl" layout (u32 count; per entry a u32 key length and the ASCII key, a
// u32 text length in UCS-2 units and the big-endian units).
#include "engine/core/text/LanguageListFormat.h"

namespace Qorv {

constexpr char kDiscErrorMessagesBlockName[] = "DiscErrorMessages";
constexpr unsigned int kDiscErrorMessagesHeaderSize = 4;
constexpr unsigned int kDiscErrorMessagesCodeFieldSize = kLanguageCodeLength + 1;
constexpr unsigned int kDiscErrorMessagesEntrySize = kDiscErrorMessagesCodeFieldSize + 4;

} // namespace Qorv
