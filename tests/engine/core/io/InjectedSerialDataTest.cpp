/*
 * Checks that a stream can be opened by name on a block of bytes embedded in a program image, and
 * that the tool and the compile-time builder lay such a block out identically. An image is a
 * marker, a header and the payload; a registrant puts its header on a shared list, and Open
 * searches that list by name. Registration lasts as long as the registrant object, so each test
 * keeps its image alive for longer than its registrant.
 */
#include "engine/core/io/InjectedSerialData.h"

#include "engine/core/io/InjectedBlockRegistrar.h"
#include "engine/core/system/Status.h"
#include "tools/lib/io/InjectedBlockWriter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Qorv;

namespace {

const InjectedBlock* _header(const std::vector<uint8_t>& image)
{
    return reinterpret_cast<const InjectedBlock*>(image.data() + kInjectedBlockMarkerSize);
}

} // namespace

TEST(InjectedSerialData, OpensAWrittenBlockByName)
{
    std::vector<uint8_t> image = Tools::MakeInjectedBlock("TestBlock", {'a', 'b', 'c'}, 8);
    ASSERT_EQ(16u + 44u + 8u, image.size());
    EXPECT_EQ(0, std::memcmp("BLOCK4", image.data(), 6));
    InjectedBlockRegistrant registrant(_header(image));
    EXPECT_EQ(&registrant, InjectedBlockRegistrar::GetRegistrationList());
    InjectedSerialData stream;
    Status status;
    EXPECT_TRUE(stream.Open("TestBlock", &status));
    EXPECT_EQ(3u, stream.GetSize());
    char text[4] = {};
    // Eight bytes are asked for but the block's size of 3 limits the read, so text[3] stays zero
    // and ends the string.
    EXPECT_EQ(3u, stream._read(text, 1, 8, nullptr));
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(0u, stream._write("x", 1, 1, nullptr));
}

TEST(InjectedSerialData, AnEmptyBlockFailsAndAnUnknownNameOpensEmpty)
{
    std::vector<uint8_t> image = Tools::MakeInjectedBlock("Unfilled", {}, 8, false);
    InjectedBlockRegistrant registrant(_header(image));
    InjectedSerialData empty;
    // The detail of 42 is a sentinel: Open fails on the unfilled block without writing to the
    // status.
    Status untouched(Status::kSuccess, 42);
    EXPECT_FALSE(empty.Open("Unfilled", &untouched));
    EXPECT_EQ(42u, untouched.Detail());

    InjectedSerialData unknown;
    Status status;
    EXPECT_TRUE(unknown.Open("NoSuchBlock", &status));
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(0u, unknown.GetSize());
}

TEST(InjectedSerialData, TheNewestBlockOfANameWinsAndATooLargeSizeIsCapped)
{
    std::vector<uint8_t> older = Tools::MakeInjectedBlock("Twice", {'o'}, 4);
    std::vector<uint8_t> newer = Tools::MakeInjectedBlock("Twice", {'n', 'n'}, 4);
    // Index 59 is the last of the 44 header bytes after the 16-byte marker; the payload starts at
    // 60.
    newer[16 + 40 + 3] = 200; // a size beyond the capacity
    InjectedBlockRegistrant first(_header(older));
    {
        InjectedBlockRegistrant second(_header(newer));
        InjectedSerialData stream;
        stream.Open("Twice", nullptr);
        EXPECT_EQ(4u, stream.GetSize());
    }
    // The inner registrant is gone, so the same name now finds the older block with its single
    // byte.
    InjectedSerialData stream;
    stream.Open("Twice", nullptr);
    EXPECT_EQ(1u, stream.GetSize());
}

TEST(InjectedBlockWriter, ACompiledImageHasTheBytesTheToolWrites)
{
    constexpr uint8_t data[] = {'a', 'b', 'c'};
    // Being constexpr, this forces the whole image to be built at compile time.
    constexpr InjectedBlockImage<8> compiled = MakeInjectedBlockImage<8>("TestBlock", data, sizeof data);
    std::vector<uint8_t> written = Tools::MakeInjectedBlock("TestBlock", {'a', 'b', 'c'}, 8);
    ASSERT_EQ(written.size(), sizeof compiled);
    EXPECT_EQ(0, std::memcmp(written.data(), &compiled, sizeof compiled));
}

TEST(InjectedBlockWriter, FillsANamedBlockInsideAnImage)
{
    std::vector<uint8_t> image(100, 0xCC);
    std::vector<uint8_t> block = Tools::MakeInjectedBlock("Slot", {}, 6, false);
    // The block starts at 30 among filler bytes, so filling must locate it: header at 46, payload
    // at 90.
    image.insert(image.begin() + 30, block.begin(), block.end());
    // Seven bytes exceed the capacity of 6, so the fill is refused.
    EXPECT_FALSE(Tools::FillInjectedBlock(image, "Slot", std::vector<uint8_t>(7, 1)));
    EXPECT_TRUE(Tools::FillInjectedBlock(image, "Slot", {'x', 'y'}));
    const InjectedBlock* header = reinterpret_cast<const InjectedBlock*>(image.data() + 30 + 16);
    EXPECT_TRUE(header->filled);
    EXPECT_EQ(2u, header->GetSize());
    EXPECT_EQ(6u, header->GetCapacity());
    EXPECT_EQ('y', header->GetData()[1]);
}
