/*
 * Packs one string table per language into a single block: a count, a directory of codes and
 * offsets, then the tables. The tables are encoded first because the directory needs their sizes.
 */
#include "tools/lib/text/DiscErrorMessagesWriter.h"

#include "engine/core/text/DiscErrorMessagesFormat.h"
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/text/TableWriter.h"

namespace Qorv {
namespace Tools {

std::vector<uint8_t> WriteStringTable(const StringTableEntries& entries)
{
    TableWriter table;
    for (const auto& entry : entries)
        table.Add(entry.first, entry.second);
    return table.Build();
}

std::vector<uint8_t> WriteDiscErrorMessages(const std::vector<SDiscErrorLanguage>& languages)
{
    std::vector<std::vector<uint8_t>> tables;
    for (const SDiscErrorLanguage& language : languages)
        tables.push_back(WriteStringTable(language.mEntries));
    BigEndianWriter out;
    out.U32(static_cast<uint32_t>(languages.size()));
    // Offsets count from the start of the block, so the first table begins right after the
    // directory.
    uint32_t offset =
        kDiscErrorMessagesHeaderSize + kDiscErrorMessagesEntrySize * static_cast<uint32_t>(languages.size());
    for (size_t i = 0; i < languages.size(); ++i)
    {
        std::string code = languages[i].mCode;
        // Pads with spaces or cuts to the code length, then fills with zeros, so directory entries
        // stay equally wide.
        code.resize(kLanguageCodeLength, ' ');
        code.resize(kDiscErrorMessagesCodeFieldSize, '\0');
        out.Text(code).U32(offset);
        offset += static_cast<uint32_t>(tables[i].size());
    }
    for (const std::vector<uint8_t>& table : tables)
        out.Bytes(table.data(), table.size());
    return out.Data();
}

} // namespace Tools
} // namespace Qorv
