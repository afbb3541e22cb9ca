// Conversation pickers: orders, and links that must fail.
#include "framework/media/CConversation.h"
#include "framework/media/CConversationPicker.h"
#include "tests/framework/object/ObjectTestSupport.h"

using namespace QorvTest;

namespace {

// Each test starts with three fresh conversations, made once the base fixture is up and deleted
// before it goes down. They have no names or lines set, because the tests compare pointers only.
class ConversationPickerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        for (auto& conversation : maConversations)
            conversation = new CConversation();
    }
    void TearDown() override
    {
        // The pickers are locals of the test bodies, so they are gone before the conversations
        // they were linked to are deleted.
        for (CConversation* conversation : maConversations)
            delete conversation;
        ObjectModelTest::TearDown();
    }

    CConversation* maConversations[3];
};

TEST_F(ConversationPickerTest, LoopOrderPicksTheAttachedConversationsInTurn)
{
    CConversationPicker picker;
    EXPECT_EQ(nullptr, picker.PickConversation()); // not linked
    picker.SetCreationOrder(kConversationPickLoop);
    CGameObject* objects[] = {maConversations[0], maConversations[1]};
    ASSERT_EQ(0u, picker.BuildFromObjects(objects, 2));
    std::vector<CConversation*> picks;
    // Four picks from two conversations show the wrap: the third pick is the first conversation
    // again.
    for (int i = 0; i < 4; ++i)
        picks.push_back(picker.PickConversation());
    EXPECT_EQ(
        (std::vector<CConversation*>{maConversations[0], maConversations[1], maConversations[0], maConversations[1]}),
        picks);
}

TEST_F(ConversationPickerTest, ShuffleOrderPicksEachOfThreeOnceAndTheFourthDiffersFromTheThird)
{
    CConversationPicker picker;
    picker.SetCreationOrder(kConversationPickShuffle);
    CGameObject* objects[] = {maConversations[0], maConversations[1], maConversations[2]};
    ASSERT_EQ(0u, picker.BuildFromObjects(objects, 3));
    // Three independent random picks would all differ in 6 of 27 cases, so a single pass could
    // succeed by luck. Twenty passes make that very unlikely.
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        // A braced list is evaluated from left to right, so picks[2] really is the third pick.
        CConversation* picks[3] = {picker.PickConversation(), picker.PickConversation(), picker.PickConversation()};
        EXPECT_TRUE(picks[0] != picks[1] && picks[1] != picks[2] && picks[0] != picks[2]) << "cycle " << cycle;
        CConversation* fourth = picker.PickConversation();
        EXPECT_NE(picks[2], fourth);
        // The fourth pick and these two make a second full cycle, six picks in all. Without them
        // the next pass would compare picks from two different shuffles.
        picker.PickConversation(); // back on a cycle boundary
        picker.PickConversation();
    }
}

TEST_F(ConversationPickerTest, LinkFailsWithoutConversationsOrWithAnUnknownOrder)
{
    CGameObject other;
    CGameObject* mixed[] = {maConversations[0], &other};
    CGameObject* one[] = {maConversations[0]};
    CConversationPicker picker;
    // The array holds a valid conversation, so it is the count of 0 that fails the link.
    EXPECT_EQ(static_cast<uint32_t>(-1), picker.BuildFromObjects(one, 0));
    EXPECT_EQ(static_cast<uint32_t>(-1), picker.BuildFromObjects(mixed, 2));
    picker.SetCreationOrder(3);
    EXPECT_EQ(static_cast<uint32_t>(-1), picker.BuildFromObjects(one, 1));
    EXPECT_EQ(nullptr, picker.PickConversation());
    // The same picker links again after three failures. With one conversation attached, even the
    // random order has a single possible result.
    picker.SetCreationOrder(kConversationPickRandom);
    ASSERT_EQ(0u, picker.BuildFromObjects(one, 1));
    EXPECT_EQ(maConversations[0], picker.PickConversation());
    EXPECT_EQ(maConversations[0], picker.PickConversation());
}

} // namespace
