#pragma once
// Conversation files (one per group and language): a big-endian u32 count of
// conversations; per conversation its name, a u32 line count, and per line the
// speaker tag and the line tag. Every string is a u32 byte length followed by
// its bytes, without terminator.
#include <cstdint>

namespace Qorv {

constexpr char kConversationFileExtension[] = ".cnv";
// Characters of a conversation's name that count; a longer one is cut.
constexpr uint32_t kConversationNameLength = 31;
// A conversation's name length and line count; a line's two tag lengths.
constexpr uint32_t kConversationMinSize = 8;
constexpr uint32_t kConversationLineMinSize = 8;

} // namespace Qorv
