/*
 * Turns stored tag and text pairs into table bytes, and decodes UTF-8 into the 16-bit units those
 * texts use.
 */
#include "tools/lib/text/TableWriter.h"

#include "tools/lib/io/DiscBytes.h"

namespace Qorv {
namespace Tools {

std::vector<uint8_t> TableWriter::Build() const
{
    DiscBytes out;
    out.PutU32(static_cast<uint32_t>(mEntries.size()));
    for (const auto& entry : mEntries)
    {
        out.PutU32(static_cast<uint32_t>(entry.first.size()));
        out.PutBytes(entry.first.data(), entry.first.size());
        out.PutU32(static_cast<uint32_t>(entry.second.size()));
        for (char16_t unit : entry.second)
            out.PutU16(static_cast<uint16_t>(unit));
    }
    return out.Bytes();
}

std::u16string TableWriter::Utf8ToUcs2(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size())
    {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
        // character.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        bool cut = extra > 0 && i + extra >= text.size();
        if (extra < 0 || cut)
        {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: for C3 A9 it leaves 3, and (3 << 6) | 0x29 gives
        // U+00E9.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(valid && code < 0x10000 ? static_cast<char16_t>(code) : u'\uFFFD');
        // After a malformed sequence only the lead is skipped, so a good character right behind it
        // survives. A well-formed four-byte one is skipped whole and gives a single U+FFFD.
        i += valid ? extra + 1 : 1;
    }
    return out;
}

} // namespace Tools
} // namespace Qorv
