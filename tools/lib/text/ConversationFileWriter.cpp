/*
 * Serialises conversations into one big-endian buffer: a count, then for each its name, its line
 * count and a speaker tag and line tag per line. Empty lists simply give a zero count.
 */
#include "tools/lib/text/ConversationFileWriter.h"

#include "tools/lib/io/BigEndianWriter.h"

namespace Qorv {
namespace Tools {

namespace {

// The length in front counts bytes, not characters, which matters for multi-byte text.
void writeString(BigEndianWriter& out, const std::string& text)
{
    out.U32(static_cast<uint32_t>(text.size())).Text(text);
}

} // namespace

std::vector<uint8_t> MakeConversationFile(const std::vector<SConversationSource>& conversations)
{
    BigEndianWriter out;
    out.U32(static_cast<uint32_t>(conversations.size()));
    for (const SConversationSource& conversation : conversations)
    {
        writeString(out, conversation.name);
        out.U32(static_cast<uint32_t>(conversation.lines.size()));
        for (const SConversationLineSource& line : conversation.lines)
        {
            writeString(out, line.speakerTag);
            writeString(out, line.lineTag);
        }
    }
    return out.Data();
}

} // namespace Tools
} // namespace Qorv
