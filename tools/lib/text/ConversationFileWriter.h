/*
 * Holds the plain input structures for the conversation writer; the order of both vectors becomes
 * the order of conversations and lines in the file.
 */
#pragma once
// Writes conversation files (engine/core/asset/ConversationFileFormat.h).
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
