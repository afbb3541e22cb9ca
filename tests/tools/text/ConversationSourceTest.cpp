/*
 * Builds a conversation file from JSON text and expects the same bytes that the conversation
 * writer gives for the same data. Sources whose conversation has no name, or one that is too long,
 * must fail.
 */
#include "tools/lib/disc/DiscBuilder.h"
#include "tools/lib/text/ConversationFileWriter.h"

#include <gtest/gtest.h>

using namespace Qorv::Tools;

TEST(ConversationSource, EncodesLikeTheWriterAndRejectsBadSources)
{
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildConversations(
        R"({"conversations": [ {"name": "Intro", "lines": [["SPK", "L1"], ["SPK", "L2"]]}, {"name": "E", "lines": []} ]})",
        built, error))
        << error;
    EXPECT_EQ(MakeConversationFile({{"Intro", {{"SPK", "L1"}, {"SPK", "L2"}}}, {"E", {}}}), built);
    EXPECT_FALSE(DiscBuilder::BuildConversations(R"({"conversations": [ {"lines": []} ]})", built, error));
    // This name has 40 characters.
    EXPECT_FALSE(DiscBuilder::BuildConversations(
        R"({"conversations": [ {"name": "AVeryLongConversationNameBeyondThirtyOne", "lines": []} ]})", built, error));
}
