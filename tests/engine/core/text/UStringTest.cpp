/*
 * Pins the exact results of the UCS-2 string helpers, the number formatting and the UTF-8
 * conversions, mostly through tables of cases run in a loop. Where a function takes a capacity, it
 * covers the whole buffer with the terminator, so at most capacity - 1 units of text fit. Text
 * turns a result into a comparable string and also checks that the terminator lies within that
 * capacity.
 */
#include "engine/core/text/UString.h"
#include "engine/core/text/NumberText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qorv;

namespace {

// Reads a UCS-2 buffer as a u16string; fails when it is not terminated
// within capacity.
std::u16string Text(const char16_t* buffer, uint32_t capacity)
{
    for (uint32_t i = 0; i < capacity; ++i)
    {
        if (buffer[i] == 0)
            return std::u16string(buffer, i);
    }
    ADD_FAILURE() << "not terminated within " << capacity;
    // ADD_FAILURE does not leave the function, so a string of exactly capacity units is still
    // returned, without searching further for a terminator.
    return std::u16string(buffer, capacity);
}

} // namespace

TEST(UString, CStringCounterparts)
{
    char16_t buf[16];
    EXPECT_EQ(5u, UStrlen(u"hello"));
    EXPECT_EQ(0, UStrcmp(u"abc", u"abc"));
    EXPECT_LT(UStrcmp(u"abc", u"abd"), 0);
    EXPECT_EQ(0xE9 - 'a', UStrcmp(u"\u00e9", u"a")); // units compare unsigned
    EXPECT_GT(UStrcmp(u"\uffff", u"a"), 0);
    // Unlike strcpy, the result points at the terminator just written and not at the start of the
    // buffer.
    EXPECT_EQ(buf + 3, UStrcpy(buf, u"abc"));
    UStrcat(buf, u"de");
    EXPECT_EQ(u"abcde", Text(buf, 16));

    // The nines mark units not yet written, so the checks below can tell a zero that was stored
    // from a unit left alone.
    char16_t n[6] = {9, 9, 9, 9, 9, 9};
    UStrncpy(n, u"ab", 5);
    EXPECT_EQ(u"ab", Text(n, 6));
    EXPECT_EQ(0, n[4]); // zero-filled to n
    EXPECT_EQ(9, n[5]);
    // The call above zeroed this unit, so the marker is put back before the next one.
    n[3] = 9;
    UStrncpy(n, u"abcdefg", 3);
    EXPECT_EQ(9, n[3]); // no terminator when src has n units
}

TEST(UString, CatalogueOfCapacityLimitedAppends)
{
    char16_t buf[8] = u"abc";
    UStrncat(buf, u"XYZ", 5); // capacity is the whole buffer: one unit fits
    EXPECT_EQ(u"abcX", Text(buf, 5));
    char16_t lim[8] = u"a";
    // The capacity of 8 would hold all of XYZ; the last argument is what stops the append after
    // two units.
    UStrncatlim(lim, u"XYZ", 8, 2);
    EXPECT_EQ(u"aXY", Text(lim, 8));

    char16_t ascii[4];
    AsciiToUCS2(ascii, "A\xff");
    EXPECT_EQ(0x0041, ascii[0]);
    EXPECT_EQ(0xFFFF, ascii[1]); // sign-extended
    EXPECT_EQ(0, ascii[2]);

    char16_t out[8];
    ReplaceCharWithString(u"a%b%", u'%', u"12", out, 8);
    EXPECT_EQ(u"a12b12", Text(out, 8));
    // Four replacements need 8 units, but only 7 fit before the terminator, so the last "12" is
    // cut in half.
    ReplaceCharWithString(u"%%%%", u'%', u"12", out, 8);
    EXPECT_EQ(u"1212121", Text(out, 8));
}

TEST(NumberText, NumToNWStringTable)
{
    struct Case
    {
        int32_t value;
        uint32_t capacity, minDigits;
        std::u16string expected;
    };
    // When room is short the low digits survive: 12345 in 4 units leaves three digits, 345, and
    // -12345 gives one more up to the sign, -45. The minimum pads with zeros and does not count
    // the sign, so -5 with 7 becomes -000005. Zero with a minimum of 0 has no digits at all.
    // INT32_MIN is listed because its magnitude does not fit an int32_t.
    const Case cases[] = {
        {7, 8, 2, u"07"},
        {-5, 8, 1, u"-5"},
        {0, 8, 1, u"0"},
        {0, 8, 0, u""},
        {12345, 4, 1, u"345"},
        {12345, 1, 1, u""},
        {0, 3, 5, u"00"},
        {-5, 8, 7, u"-000005"},
        {2147483647, 16, 1, u"2147483647"},
        {INT32_MIN, 16, 1, u"-2147483648"},
        {-1234567890, 12, 1, u"-1234567890"},
        {-12345, 4, 1, u"-45"},
        {1000, 8, 1, u"1000"},
        {99, 8, 4, u"0099"},
    };
    for (const Case& c : cases)
    {
        char16_t buf[16];
        NumToNWString(buf, c.value, c.capacity, c.minDigits);
        EXPECT_EQ(c.expected, Text(buf, c.capacity)) << c.value << " cap " << c.capacity;
    }
}

TEST(NumberText, SeparatorsGroupOnlyTheIntegerDigits)
{
    struct Case
    {
        std::u16string src;
        uint32_t capacity;
        std::u16string expected;
    };
    // Separators go in only if the whole result fits: 1234567 needs 9 units and a terminator,
    // exactly the capacity of 10, while 123456789 would need 12 and has 9. A sign or a fraction is
    // left out of the grouping, and a stray letter means a plain copy.
    const Case cases[] = {
        {u"1234567", 16, u"1,234,567"},   {u"123", 16, u"123"},         {u"1234", 16, u"1,234"},
        {u"-123456", 16, u"-123,456"},    {u"-123", 16, u"-123"},       {u"1234567.891", 16, u"1,234,567.891"},
        {u"-1000.5", 16, u"-1,000.5"},    {u"12a4567", 16, u"12a4567"}, {u"1234567", 10, u"1,234,567"},
        {u"123456789", 9, u"12345678"}, // no room: copied, cut at capacity - 1
        {u"123456789012", 8, u"1234567"},
    };
    for (const Case& c : cases)
    {
        char16_t dst[16] = {};
        AddNumericSeparators(dst, c.src.c_str(), c.capacity, u',');
        EXPECT_EQ(c.expected, Text(dst, c.capacity)) << std::string(c.src.begin(), c.src.end());
    }
    char16_t same[16] = u"1234567";
    // With source and destination the same buffer the text stays unchanged, although 16 units
    // would hold the separators.
    AddNumericSeparators(same, same, 16, u',');
    EXPECT_EQ(u"1234567", Text(same, 16));
}

TEST(NumberText, ReplaceTagReplacesOnlyTheFirstTagAndTerminatesAtCapacity)
{
    const char16_t tag = 0xF201;
    struct Case
    {
        std::u16string src, value;
        uint32_t capacity;
        std::u16string expected;
    };
    // "Score: " takes 7 of the 9 usable units, so two digits of the value fit and the "!" is lost.
    // An empty value simply removes the tag.
    const Case cases[] = {
        {u"Got \uf201 of \uf201", u"5", 32, u"Got 5 of \uf201"},
        {u"No tag here", u"5", 32, u"No tag here"},
        {u"No tag here", u"5", 6, u"No ta"},
        {u"Score: \uf201!", u"123456", 10, u"Score: 12"},
        {u"\uf201", u"", 4, u""},
    };
    for (const Case& c : cases)
    {
        char16_t dst[32] = {};
        ReplaceTag(dst, c.capacity, c.src.c_str(), c.value.c_str(), tag);
        EXPECT_EQ(c.expected, Text(dst, c.capacity));
    }
}

TEST(Utf8, DecodesSequencesAndConsumesTheRightBytes)
{
    struct Case
    {
        std::string bytes;
        char16_t unit;
        size_t consumed;
    };
    // A stray continuation byte or an overlong form such as C1 81 gives 0 and uses up one byte, so
    // decoding can go on at the next one.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0xF600, 4}, // U+1F600 keeps its low 16 bits
        {"\x80", 0, 1},
        {"\xC1\x81", 0, 1},
        {"\xE2\x82", 0, 2}, // cut by the terminator: stops on it
    };
    for (const Case& c : cases)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(c.bytes.c_str());
        const unsigned char* start = p;
        EXPECT_EQ(c.unit, DecodeUTF8(&p)) << c.bytes;
        EXPECT_EQ(c.consumed, static_cast<size_t>(p - start)) << c.bytes;
    }
}

TEST(Utf8, EncodesAndRoundTripsEveryBmpUnit)
{
    char out[4] = {};
    char* p = out;
    EncodeUTF8(&p, 0xE9);
    // EncodeUTF8 moves p past the bytes it wrote, so out to p is exactly the encoded character and
    // needs no terminator.
    EXPECT_EQ(std::string("\xC3\xA9"), std::string(out, p));
    p = out;
    EncodeUTF8(&p, 0x20AC);
    EXPECT_EQ(std::string("\xE2\x82\xAC"), std::string(out, p));

    // Every unit except 0 survives UCS-2 -> UTF-8 -> UCS-2.
    for (uint32_t u = 1; u <= 0xFFFF; ++u)
    {
        // The counter is 32 bits wide because a char16_t would wrap after 0xFFFF and the loop
        // would never end. Surrogate units are in the range too, each converted on its own.
        char16_t text[2] = {static_cast<char16_t>(u), 0};
        // The longest encoding of one unit is 3 bytes, which with the terminator fills the 4
        // exactly.
        char utf8[4];
        char16_t back[2];
        UCS2ToUTF8(utf8, text, 4);
        UTF8ToUCS2(back, utf8, 2);
        ASSERT_EQ(u, back[0]) << std::hex << u;
    }
}

TEST(Utf8, ConversionsStopAtCapacityOnWholeCharacters)
{
    char utf8[6];
    UCS2ToUTF8(utf8, u"a\u20ac\u20ac", 6); // 1 + 3 bytes fit, the next 3 do not
    EXPECT_EQ(std::string("a\xE2\x82\xAC"), std::string(utf8));
    char16_t ucs[3];
    // Capacity here counts units and not bytes: the two bytes of the accented letter become one
    // unit, which leaves room for the terminator.
    UTF8ToUCS2(ucs, "h\xC3\xA9llo", 3);
    EXPECT_EQ(u"h\u00e9", Text(ucs, 3));
    UTF8ToUCS2(ucs, "ab\xE2", 3); // cut sequence at the end
    EXPECT_EQ(u"ab", Text(ucs, 3));
}
