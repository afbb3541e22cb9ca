#pragma once
// Writes ".tbl" string tables: a u32 entry count, then per entry a u32 tag
// length, the ASCII tag, a u32 text length in UCS-2 units and the units, all
// big-endian and without terminators.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qorv {
namespace Tools {

class TableWriter
{
public:
    // Entries are written in the order added; duplicates and empty tags or
    // texts are written as given (the reader decides what they mean).
    void Add(const std::string& tag, const std::u16string& text) { mEntries.emplace_back(tag, text); }
    void AddUtf8(const std::string& tag, const std::string& text) { Add(tag, Utf8ToUcs2(text)); }

    std::vector<uint8_t> Build() const;

    // UTF-8 to UCS-2; characters outside the basic plane and malformed bytes
    // become U+FFFD.
    static std::u16string Utf8ToUcs2(const std::string& text);

private:
    std::vector<std::pair<std::string, std::u16string>> mEntries;
};

} // namespace Tools
} // namespace Qorv
