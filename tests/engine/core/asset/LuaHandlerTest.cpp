/*
 * Feeds LuaHandler's load function payloads from memory and checks its result, its warnings and
 * what it leaves in the asset pointer. Each table row holds a payload, the text expected back or
 * null for a refusal, and at most one warning.
 */
#include "engine/core/asset/LuaHandler.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts a header of four zero bytes before the source. The asset is compared with the source alone,
// so the header must not show up in it.
std::vector<uint8_t> Payload(const std::string& source)
{
    std::vector<uint8_t> bytes = {0, 0, 0, 0};
    bytes.insert(bytes.end(), source.begin(), source.end());
    return bytes;
}

} // namespace

TEST(LuaHandler, KeepsScriptTextAndRefusesBinaryChunks)
{
    // Strings with NUL bytes are built with an explicit length, or they would end at the first
    // NUL. In the 12-byte case the NUL is at 5 and "y = 2" makes up the 5 ignored bytes; the final
    // NUL counts as padding.
    const struct
    {
        const char* what;
        std::vector<uint8_t> payload;
        const char* text; // null: refused
        const char* warning = nullptr;
    } cases[] = {
        {"script text", Payload("x = 1"), "x = 1"},
        {"trailing NUL padding", Payload(std::string("x = 1\0\0", 7)), "x = 1"},
        {"a NUL inside", Payload(std::string("x = 1\0y = 2\0", 12)), "x = 1",
         "LuaHandler: LUA asset 0x0000000000000000: a NUL byte at 5 of the script's 12; the 5 bytes after it are "
         "ignored"},
        {"empty script", Payload(""), ""},
        {"binary chunk", Payload(std::string("\033Lua\x51\0\1\4", 8)), nullptr},
        {"signature byte alone", Payload("\033"), nullptr},
        {"shorter than its header", {0, 0, 0}, nullptr},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = c.payload;
        Qorv::MemSerialData data;
        ASSERT_TRUE(data.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr));
        // Starts as non-null, so the null expected after a refusal must have been written by the
        // handler.
        void* asset = reinterpret_cast<void*>(1);
        QorvTest::LogCapture log;
        const bool loaded = Qorv::LuaHandler::HandleAssetFn(data, static_cast<unsigned>(bytes.size()), asset);
        const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
        EXPECT_EQ(c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}, warnings) << c.what;
        EXPECT_EQ(c.text != nullptr, loaded) << c.what;
        if (c.text)
        {
            ASSERT_NE(nullptr, asset) << c.what;
            EXPECT_STREQ(c.text, static_cast<const char*>(asset)) << c.what;
            // A loaded script belongs to the caller here, as no asset manager has taken it.
            Qorv::LuaHandler::DestroyAssetFn(asset);
        }
        else
        {
            EXPECT_EQ(nullptr, asset) << c.what;
        }
    }
}
