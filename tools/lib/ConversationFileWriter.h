#pragma once
// Conversation files (".cnv"): a u32 count of conversations; per conversation
// its name, a u32 line count, and per line the speaker tag and the line tag.
// Every string is a u32 byte length followed by its bytes (no terminator).
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SConversationLineSource
{
    std::string speakerTag;
    std::string lineTag;
};

struct SConversationSource
{
    std::string name;
    std::vector<SConversationLineSource> lines;
};

std::vector<uint8_t> MakeConversationFile(const std::vector<SConversationSource>& conversations);

} // namespace Tools
} // namespace Qorv
