// Categories: the active bit follows the list, the status follows the events,
// and pausing reaches every listed event.
#include "engine/sound/Category.h"
#include "engine/sound/Event.h"
#include "tests/engine/sound/SoundEngineTestSupport.h"

using namespace Qorv::Sound;
using namespace QorvTest;

namespace {

TEST_F(SoundEngineTest, TheActiveBitFollowsWhetherTheListIsEmpty)
{
    Category* category = SoundMgr::CategoryAllocate(3);
    ASSERT_NE(nullptr, category);
    const uint8_t index = category->GetIndex();
    // Both ids have index 4 and differ only in the pool bit, so the list has to hold them as two
    // entries.
    const EventID a = EventID::Make(false, 4), b = EventID::Make(true, 4);
    EXPECT_FALSE(Category::IsActive(index));
    category->AddEvent(a);
    category->AddEvent(b);
    EXPECT_TRUE(Category::IsActive(index));
    category->RemoveEvent(EventID::Make(false, 5)); // not listed
    EXPECT_EQ(2, category->GetEventCount());
    // Make(false, 4) is 0x00040000, so this id is 0x00041234. It still matches a, and b stays
    // although it has the same index.
    category->RemoveEvent(EventID{a.muValue | 0x1234}); // the low half is not compared
    EXPECT_EQ(1, category->GetEventCount());
    EXPECT_EQ(b, category->GetEvent(0));
    category->RemoveEvent(b);
    EXPECT_FALSE(Category::IsActive(index));
    category->AddEvent(a);
    EXPECT_TRUE(Category::IsActive(index));
}

TEST_F(SoundEngineTest, ACategoryPlaysWhileAnEventPlaysOrIsMutedAndFreesItselfWhenEmpty)
{
    // Starting needs the listener: muted lies 50 units away, beyond the falloff end of 10, so its
    // Start ends in Muted, not Playing.
    AddListener();
    Category* category = Category::GetCategory(0);
    Event* finished = NewSFX();
    Event* muted = NewSFX(Event::kFlagPositional, Qorv::Vector3(0.0f, 0.0f, 50.0f));
    finished->Start();
    finished->KillNow();
    muted->Start();
    ASSERT_EQ(kEventFinished, finished->GetStatus());
    ASSERT_EQ(kEventMuted, muted->GetStatus());
    // The test sets Allocated by hand because it never calls CategoryAllocate. The update then has
    // to reach Playing through the muted event alone, as the other one has already finished.
    category->SetStatus(kCategoryAllocated);
    category->UpdateActiveStatus();
    EXPECT_EQ(kCategoryPlaying, category->GetStatus());

    // One finished event is left in the list, which keeps the category allocated but no longer
    // playing.
    SoundMgr::EventFree(muted);
    category->UpdateActiveStatus();
    EXPECT_EQ(kCategoryAllocated, category->GetStatus());
    SoundMgr::EventFree(finished);
    // A volume other than 1 shows that the step to Free also restores the default.
    category->mfVolume = 0.5f;
    category->UpdateActiveStatus();
    EXPECT_EQ(kCategoryFree, category->GetStatus());
    EXPECT_EQ(1.0f, category->mfVolume);
}

TEST_F(SoundEngineTest, PausingACategoryPausesPlayersAndMarksTheRestPending)
{
    AddListener();
    Event* playing = NewSFX();
    Event* waiting = NewSFX();
    playing->Start();
    Category* category = Category::GetCategory(0);

    category->PauseAllEvents();
    EXPECT_EQ(kEventPaused, playing->GetStatus());
    EXPECT_TRUE(waiting->IsPausePending());
    // The pending pause holds Start back, so the event stays Created.
    waiting->Start();
    EXPECT_EQ(kEventCreated, waiting->GetStatus());

    category->ResumeAllEvents();
    EXPECT_EQ(kEventPlaying, playing->GetStatus());
    EXPECT_FALSE(waiting->IsPausePending());
}

TEST_F(SoundEngineTest, AFullCategoryListDropsTheId)
{
    Category* category = Category::GetCategory(5);
    // Ids 0 to 149 fill the list and id 150 is dropped without disturbing the last entry. The ids
    // need no allocated event behind them.
    for (uint16_t i = 0; i < 151; ++i)
        category->AddEvent(EventID::Make(false, i));
    EXPECT_EQ(150, category->GetEventCount());
    EXPECT_EQ(EventID::Make(false, 149), category->GetEvent(149));
}

// Bit 31 selects the stream pool, bits 16 to 30 hold the index, and the low 16 bits take no part
// in comparison.
TEST(SoundEventIDTest, IdsCompareByPoolAndIndexOnly)
{
    struct Case
    {
        uint32_t muA;
        uint32_t muB;
        bool mbEqual;
    };
    const Case cases[] = {
        {0x00050000u, 0x0005FFFFu, true},                                    // the low half is ignored
        {0x00050000u, 0x80050000u, false},                                   // SFX against stream
        {0x00050000u, 0x00060000u, false}, {0x7FFF0000u, 0x7FFF1234u, true}, // none
        {0xFFFF0000u, 0x7FFF0000u, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mbEqual, (EventID{c.muA} == EventID{c.muB})) << std::hex << c.muA << " " << c.muB;
    // The value for no event has the stream bit clear and the largest 15-bit index, 0x7FFF, far
    // above both pool sizes.
    EXPECT_EQ(0x7FFF0000u, EVENT_ID_NONE.muValue);
    EXPECT_EQ(0x80030000u, EventID::Make(true, 3).muValue);
    EXPECT_FALSE(EVENT_ID_NONE.IsStream());
    EXPECT_EQ(0x7FFF, EVENT_ID_NONE.GetIndex());
}

} // namespace
