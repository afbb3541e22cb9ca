/*
 * Feeds a string table images held in memory, some built by the table writer and some put together
 * by hand with impossible lengths. ReadImage passes an image to Read, and the texts come back
 * through Lookup, which gives null for an unknown tag, or SafeLookup, which gives an empty text.
 * Reads and Set add to the same table until Clear.
 */
#include "engine/core/text/StringTable.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/text/TableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Qorv::Tools::TableWriter;

namespace {

// Null also becomes an empty string here, so the tests for a missing tag compare the Lookup
// pointer itself with nullptr.
std::u16string TableText(const unsigned short* text)
{
    std::u16string out;
    while (text && *text)
        out.push_back(static_cast<char16_t>(*text++));
    return out;
}

// The by-value image lives only until Read returns, while the lookups come later, so the tests
// rely on the table holding its own texts.
bool ReadImage(Qorv::StringTable& table, std::vector<uint8_t> image)
{
    Qorv::MemSerialData data;
    data.Open(image.data(), static_cast<unsigned int>(image.size()), nullptr);
    return table.Read(&data);
}

} // namespace

TEST(StringTable, ReadsEntriesAndDropsEmptyTagsOrTexts)
{
    TableWriter writer;
    writer.Add("Hello", u"H\u00e9llo");
    writer.Add("", u"no tag");
    writer.Add("NoText", u"");
    writer.Add("Bye", u"Bye");
    Qorv::StringTable table(&Qorv::Memory::DefaultToken);
    ASSERT_TRUE(ReadImage(table, writer.Build()));
    EXPECT_EQ(2u, table.GetCount());
    EXPECT_EQ(u"H\u00e9llo", TableText(table.Lookup("Hello")));
    EXPECT_EQ(u"Bye", TableText(table.Lookup("Bye")));
    EXPECT_EQ(nullptr, table.Lookup("NoText"));
    EXPECT_EQ(nullptr, table.Lookup(""));
    ASSERT_NE(nullptr, table.SafeLookup("Missing"));
    EXPECT_EQ(0, table.SafeLookup("Missing")[0]);
}

TEST(StringTable, ALaterEntryOrSetReplacesTheText)
{
    TableWriter first, second;
    first.Add("Tag", u"one");
    first.Add("Tag", u"two");
    second.Add("Tag", u"three");
    Qorv::StringTable table(&Qorv::Memory::DefaultToken);
    ASSERT_TRUE(ReadImage(table, first.Build()));
    EXPECT_EQ(u"two", TableText(table.Lookup("Tag")));
    ASSERT_TRUE(ReadImage(table, second.Build()));
    EXPECT_EQ(u"three", TableText(table.Lookup("Tag")));
    const unsigned short four[] = {'4', 0};
    ASSERT_TRUE(table.Set("Tag", four));
    EXPECT_EQ(u"4", TableText(table.Lookup("Tag")));
    // Four texts went in under one tag (one, two, three, 4), yet the count stays 1 because each
    // replaces the last.
    EXPECT_EQ(1u, table.GetCount());
    table.Clear();
    EXPECT_EQ(nullptr, table.Lookup("Tag"));
}

TEST(StringTable, DamagedImagesFailAndKeepWhatWasRead)
{
    TableWriter writer;
    writer.Add("A", u"alpha");
    writer.Add("B", u"beta");
    std::vector<uint8_t> whole = writer.Build();

    // Cut at every length: never more than the entries before the cut, never a crash.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        Qorv::StringTable table(&Qorv::Memory::DefaultToken);
        // Cut 0 is an empty image, which has to fail as well because even the entry count is
        // missing.
        EXPECT_FALSE(ReadImage(table, std::vector<uint8_t>(whole.begin(), whole.begin() + cut))) << cut;
        EXPECT_LE(table.GetCount(), 1u) << cut;
    }

    // Lengths far beyond the data: a huge count, tag length and text length.
    const uint32_t huge = 0xFFFFFFFFu;
    Qorv::Tools::DiscBytes hugeCount, hugeTag, hugeText;
    hugeCount.PutU32(huge);
    hugeTag.PutU32(1);
    // The tag claims 4294967295 bytes and only three follow, so the length has to be checked
    // against the data left.
    hugeTag.PutU32(huge);
    hugeTag.PutBytes("abc", 3);
    hugeText.PutU32(1);
    // This entry has a valid one-byte tag, so reading gets as far as the text length before it
    // fails; the half-read entry must not be counted.
    hugeText.PutU32(1);
    hugeText.PutU8('a');
    hugeText.PutU32(huge);
    hugeText.PutU16('x');
    for (const auto* image : {&hugeCount, &hugeTag, &hugeText})
    {
        Qorv::StringTable table(&Qorv::Memory::DefaultToken);
        EXPECT_FALSE(ReadImage(table, image->Bytes()));
        EXPECT_EQ(0u, table.GetCount());
    }
}
