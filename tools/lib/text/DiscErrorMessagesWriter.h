#pragma once
// Writes string tables (.tbl, as TableWriter does) and the data of the
// "DiscErrorMessages" block (engine/core/text/DiscErrorMessagesFormat.h).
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
