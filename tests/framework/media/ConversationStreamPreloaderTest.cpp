// Preload conversations: the first stream must be ready before the
// conversation starts, and each later stream loads one line ahead.
#include "framework/media/CConversation.h"
#include "framework/media/CConversationStreamPreloader.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"
#include "tests/framework/media/ConversationTestSupport.h"

using namespace QorvTest;

namespace {

class ConversationStreamPreloaderTest : public ConversationTest
{
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        const char* names[] = {"P_1", "P_2", "P_3"};
        for (int i = 0; i < 3; ++i)
        {
            maStreams[i] = new CAudioStream();
            maStreams[i]->SetName(names[i]);
            maStreams[i]->muPriority = 5;
            CObjectRegistry::spCurrentManager->AddObject(maStreams[i]);
        }
    }
    void TearDown() override
    {
        ConversationTest::TearDown();
        for (CAudioStream* stream : maStreams)
            delete stream;
    }

    CAudioStream* maStreams[3];
};

TEST_F(ConversationStreamPreloaderTest, StartsWhenTheFirstStreamIsReadyAndLoadsOneLineAhead)
{
    CConversation* p = Load({{"P", 3}})[0];
    p->SetQueueType(kConversationQueuePushBack);
    p->SetAdvanceType(kConversationAdvanceButton);
    SoundManager::SetStreamPlaybackHeld(true);
    ASSERT_TRUE(ConversationManager::PreloadConversation(p));
    Frame();
    Frame();
    CConversationStreamPreloader* preloader = p->GetPreloader();
    ASSERT_NE(nullptr, preloader);
    EXPECT_EQ(maStreams[0], preloader->GetCurrentStream());
    EXPECT_FALSE(p->IsStarted()); // the first stream is not ready
    EXPECT_EQ(5, SoundManager::GetLockedStreamPriority());

    SoundManager::SetStreamPlaybackHeld(false);
    Frame();
    EXPECT_TRUE(p->IsStarted());
    EXPECT_EQ(2u, preloader->GetQueuedCount());
    Frame();
    EXPECT_EQ(maStreams[1], preloader->GetNextStream());
    EXPECT_EQ(1u, preloader->GetQueuedCount());
    Frame();
    EXPECT_EQ(1u, preloader->GetQueuedCount()); // the third waits until the second is current

    ConversationManager::AdvanceConversation("P", true);
    EXPECT_EQ(maStreams[1], preloader->GetCurrentStream());
    EXPECT_EQ(nullptr, maStreams[0]->GetSoundEvent()); // the played stream was released
    Frame();
    EXPECT_EQ(maStreams[2], preloader->GetNextStream());
    EXPECT_EQ(0u, preloader->GetQueuedCount());

    maStreams[1]->Finish();
    Frame();
    EXPECT_NE(0u, ConversationManager::GetFlags() & ConversationManager::kFlagSoundEnded);

    ConversationManager::KillConversation();
    EXPECT_EQ(nullptr, p->GetPreloader());
    EXPECT_EQ(SoundManager::kNoStreamPriority, SoundManager::GetLockedStreamPriority());
    for (CAudioStream* stream : maStreams)
        EXPECT_EQ(nullptr, stream->GetSoundEvent());
}

} // namespace
