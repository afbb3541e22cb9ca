// Preload conversations: the first stream must be ready before the
// conversation starts, and each later stream loads one line ahead.
#include "framework/media/CConversation.h"
#include "framework/media/CConversationStreamPreloader.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/media/ConversationTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/sound/AudWriter.h"

#include <cstring>

using namespace QorvTest;

namespace {

// Registers three streams named P_1, P_2 and P_3, the same names Load gives to the line tags of a
// three-line conversation "P". The test depends on that match to find each line's stream.
class ConversationStreamPreloaderTest : public ConversationTest
{
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        for (const char* file : {"Long", "Short"})
        {
            std::vector<uint8_t> aud;
            // Long has forty times the samples of Short. The second line uses Short, so its sound
            // can run out within the few frames the test waits.
            ASSERT_TRUE(Qorv::Tools::AudWriter::Write(
                Qorv::Tools::EAudFormat::kPcm16, std::vector<int16_t>(file[0] == 'L' ? 320000 : 8000, 1000), {}, aud));
            mpDisc->Write(std::string("AUDIO/BGM/") + file + ".AUD", aud);
        }
        // Mounting comes after both files are written and before the streams' file info is fixed
        // up.
        mpDisc->Mount();
        const char* names[] = {"P_1", "P_2", "P_3"};
        const char* files[] = {"Long", "Short", "Long"};
        for (int i = 0; i < 3; ++i)
        {
            maStreams[i] = new CAudioSingleStream();
            maStreams[i]->SetName(names[i]);
            // The path starts as a bare file name and the fix-up works on it. The music stream in
            // the test has no fix-up, so it spells out the whole path.
            std::strcpy(maStreams[i]->mFileInfo.macPath, files[i]);
            ASSERT_TRUE(CAudioStream::_fixUpStreamFileInfo(&maStreams[i]->mFileInfo));
            maStreams[i]->muCategory = SoundManager::kCategoryConversation;
            // The test expects this value as the locked priority.
            maStreams[i]->muPriority = 5;
            maStreams[i]->muStreamFormat = 1;
            CObjectRegistry::spCurrentManager->AddObject(maStreams[i]);
        }
    }
    void TearDown() override
    {
        // The streams were added to the object registry, so they go before the base fixture takes
        // the object model down.
        for (CAudioStream* stream : maStreams)
            delete stream;
        ConversationTest::TearDown();
    }

    // A manager update, then a game frame of sound: the scheduler and its audio.
    void SoundFrame()
    {
        // Conversations update before sound, so a stream requested in this step can be seen by the
        // sound update of the same frame. The game clock does not move here.
        Frame();
        SoundManager::Update(1.0f / 30.0f);
        Qorv::Audio::PumpAudioFrames(11, nullptr);
    }
    static bool Playing(const CAudioStream* stream)
    {
        const SoundManager::SStreamArray& playing = SoundManager::GetPlayingStreams();
        // Matches by stream pointer and looks at the first muCount entries only.
        for (unsigned int i = 0; i < playing.muCount; ++i)
            if (playing.maTuples[i].mpStream == stream)
                return true;
        return false;
    }

    CAudioSingleStream* maStreams[3];
};

// The lines' streams are preloaded through the scheduler one ahead of playback
// and started by the preloader, while the conversation's priority lock keeps
// lower streams out.
TEST_F(ConversationStreamPreloaderTest, StreamsPreloadAndStartThroughTheSchedulerUnderThePriorityLock)
{
    CConversation* p = Load({{"P", 3}})[0];
    p->SetQueueType(kConversationQueuePushBack);
    // The test moves on to the second line itself with AdvanceConversation, which lets it inspect
    // the state before and after.
    p->SetAdvanceType(kConversationAdvanceButton);
    ASSERT_TRUE(ConversationManager::PreloadConversation(p));
    SoundFrame();
    CConversationStreamPreloader* preloader = p->GetPreloader();
    ASSERT_NE(nullptr, preloader);
    EXPECT_EQ(maStreams[0], preloader->GetCurrentStream());
    EXPECT_NE(0u, maStreams[0]->muStreamFlags & CAudioStream::kFlagManualStart);
    EXPECT_EQ(5, SoundManager::GetLockedStreamPriority());

    // Priority 4 is one below the locked 5, so this stream must end up disabled although it was
    // enabled by hand.
    CAudioSingleStream music;
    std::strcpy(music.mFileInfo.macPath, "AUDIO/BGM/Long.AUD");
    music.muPriority = 4;
    music.muStreamFormat = 1;
    music.Enable();
    // Loading takes a number of frames that is not fixed here. The limit of 10 turns a stream that
    // does not start into a failed check instead of an endless loop.
    for (int i = 0; i < 10 && !Playing(maStreams[0]); ++i)
        SoundFrame();
    EXPECT_TRUE(p->IsStarted());
    EXPECT_TRUE(Playing(maStreams[0]));
    EXPECT_TRUE(maStreams[0]->HasStarted());
    EXPECT_FALSE(music.IsEnabled()); // below the conversation's floor

    // Started: the next line's stream loads now.
    SoundFrame();
    EXPECT_EQ(maStreams[1], preloader->GetNextStream());
    EXPECT_EQ(1u, preloader->GetQueuedCount());
    SoundFrame();
    EXPECT_EQ(1u, preloader->GetQueuedCount()); // the third waits until the second is current

    // The checks right after this call run without a frame in between, so the switch of streams
    // and the release of the old one must happen inside the call.
    ConversationManager::AdvanceConversation("P", true);
    EXPECT_EQ(maStreams[1], preloader->GetCurrentStream());
    EXPECT_EQ(nullptr, maStreams[0]->GetSoundEvent()); // the played stream was released
    SoundFrame();
    EXPECT_EQ(0u, ConversationManager::GetFlags() & ConversationManager::kFlagSoundEnded)
        << "releasing the first stream does not end the second line";
    // Waits at most 20 frames for the short second stream to run out, which raises the flag the
    // checks below look for.
    for (int i = 0; i < 20 && !(ConversationManager::GetFlags() & ConversationManager::kFlagSoundEnded); ++i)
        SoundFrame();
    EXPECT_TRUE(maStreams[1]->HasStarted());
    EXPECT_EQ(maStreams[2], preloader->GetNextStream());
    EXPECT_NE(0u, ConversationManager::GetFlags() & ConversationManager::kFlagSoundEnded);

    // Killing the conversation with its third line still to come must undo everything at once: the
    // preloader, the priority lock and the sound events of all three streams.
    ConversationManager::KillConversation();
    EXPECT_EQ(nullptr, p->GetPreloader());
    EXPECT_EQ(SoundManager::kNoStreamPriority, SoundManager::GetLockedStreamPriority());
    for (CAudioStream* stream : maStreams)
        EXPECT_EQ(nullptr, stream->GetSoundEvent());
}

} // namespace
