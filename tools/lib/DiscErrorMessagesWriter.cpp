/*
 * Serialises string tables and joins one per language into a block with a directory in front.
 * Numbers are written high byte first.
 */
#include "tools/lib/DiscErrorMessagesWriter.h"

namespace Qorv {
namespace Tools {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

std::vector<uint8_t> WriteStringTable(const StringTableEntries& entries)
{
    std::vector<uint8_t> out;
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries)
    {
        putU32(out, static_cast<uint32_t>(entry.first.size()));
        out.insert(out.end(), entry.first.begin(), entry.first.end());
        putU32(out, static_cast<uint32_t>(entry.second.size()));
        // The length before the text counts 16-bit units, not bytes: a text of 5 units is followed
        // by 10 bytes.
        for (char16_t unit : entry.second)
        {
            out.push_back(static_cast<uint8_t>(unit >> 8));
            out.push_back(static_cast<uint8_t>(unit));
        }
    }
    return out;
}

std::vector<uint8_t> WriteDiscErrorMessages(const std::vector<SDiscErrorLanguage>& languages)
{
    std::vector<uint8_t> out;
    std::vector<std::vector<uint8_t>> tables;
    // Tables are encoded first because the directory needs their sizes for its offsets.
    for (const SDiscErrorLanguage& language : languages)
        tables.push_back(WriteStringTable(language.mEntries));
    putU32(out, static_cast<uint32_t>(languages.size()));
    // Offsets count from the start of the block. With two languages the first table begins at 4 +
    // 2 * 8 = 20, and if it takes 30 bytes the second begins at 50.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(languages.size());
    for (size_t i = 0; i < languages.size(); ++i)
    {
        std::string code = languages[i].mCode;
        // Pads or cuts the code to three characters, which keeps each directory entry at the 8
        // bytes assumed above.
        code.resize(3, ' ');
        out.insert(out.end(), code.begin(), code.end());
        out.push_back(0);
        putU32(out, offset);
        offset += static_cast<uint32_t>(tables[i].size());
    }
    for (const std::vector<uint8_t>& table : tables)
        out.insert(out.end(), table.begin(), table.end());
    return out;
}

} // namespace Tools
} // namespace Qorv
