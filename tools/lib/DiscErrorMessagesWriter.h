#pragma once
// Writes string tables (.tbl: big-endian count, then per entry a length-
// prefixed ASCII key and a length-prefixed UCS-2 text) and the data of the
// "DiscErrorMessages" block (language count, per language a code with its
// terminator and the offset of its table, then the tables).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qorv {
namespace Tools {

using StringTableEntries = std::vector<std::pair<std::string, std::u16string>>;

struct SDiscErrorLanguage
{
    std::string mCode; // three letters
    StringTableEntries mEntries;
};

std::vector<uint8_t> WriteStringTable(const StringTableEntries& entries);
std::vector<uint8_t> WriteDiscErrorMessages(const std::vector<SDiscErrorLanguage>& languages);

} // namespace Tools
} // namespace Qorv
