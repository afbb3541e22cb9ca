#include "engine/core/asset/LuaHandler.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Payload(const std::string& source)
{
    std::vector<uint8_t> bytes = {0, 0, 0, 0};
    bytes.insert(bytes.end(), source.begin(), source.end());
    return bytes;
}

} // namespace

TEST(LuaHandler, KeepsScriptTextAndRefusesBinaryChunks)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> payload;
        const char* text; // null: refused
    } cases[] = {
        {"script text", Payload("x = 1"), "x = 1"},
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
        void* asset = reinterpret_cast<void*>(1);
        const bool loaded = Qorv::LuaHandler::HandleAssetFn(data, static_cast<unsigned>(bytes.size()), asset);
        EXPECT_EQ(c.text != nullptr, loaded) << c.what;
        if (c.text)
        {
            ASSERT_NE(nullptr, asset) << c.what;
            EXPECT_STREQ(c.text, static_cast<const char*>(asset)) << c.what;
            Qorv::LuaHandler::DestroyAssetFn(asset);
        }
        else
        {
            EXPECT_EQ(nullptr, asset) << c.what;
        }
    }
}
