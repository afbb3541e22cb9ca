// Audio streams and their scheduler: enabled streams compete per category and
// priority for the engine's three disc streams, are queued while their data
// loads, play, and return to the candidates or are disabled when they end.
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/DiscScratch.h"

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/Language.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventStream.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/sound/AudioMarkerHandler.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/CMoodControlledMusic.h"
#include "framework/sound/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "tools/lib/sound/AudWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SM = SoundManager;
using Qorv::Tools::AudWriter;
using Qorv::Tools::EAudFormat;

// A sine of amplitude 12000, well inside the range of int16_t, at 32000 samples a second. So 8000
// samples last 0.25 s and 320000 last 10 s, the lengths the tests count on.
std::vector<int16_t> Tone(uint32_t count, double hz)
{
    std::vector<int16_t> pcm(count);
    for (uint32_t i = 0; i < count; ++i)
        pcm[i] = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / 32000.0)));
    return pcm;
}

// The using declaration makes _onPostStuff callable from the tests, so they can run the step that
// follows reading an object's properties.
template <class T>
struct Exposed : T
{
    using T::_onPostStuff;
};

// The tests build streams with Make, enable them and then advance time with Tick, which lets the
// scheduler choose, load and start them. What came of it is read from the scheduler's queuing and
// playing arrays and from the stream itself. Both the scheduler and the priority locks are global,
// so each test starts the scheduler afresh and TearDown clears what is left.
class AudioStreamTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Long lasts 10 s, far more than the frames a test runs, so it does not end by itself;
        // Short ends after 0.25 s, about 8 frames.
        WriteAud("AUDIO/BGM/Long.AUD", 320000);
        WriteAud("AUDIO/BGM/Short.AUD", 8000);
        mDisc.Mount();
        SM::SetForcedQuiet(false);
        SM::Init(0);
    }
    void TearDown() override
    {
        mStreams.clear();
        SM::Reset(false);
        // Locks are counted, so a test that stopped between two of them may leave more than one.
        while (SM::GetLockedStreamPriority() != SM::kNoStreamPriority)
            SM::UnlockStreamPriorityLevel();
        ObjectModelTest::TearDown();
    }

    void WriteAud(const std::string& path, uint32_t samples)
    {
        std::vector<uint8_t> file;
        ASSERT_TRUE(AudWriter::Write(EAudFormat::kPcm16, Tone(samples, 440.0), {}, file));
        mDisc.Write(path, file);
    }

    // The short name becomes a full path, so Long turns into AUDIO/BGM/Long.AUD. The stream is
    // owned by mStreams; the returned pointer is valid until that is cleared. It is not enabled
    // yet, which lets a test change fields such as the location first.
    CAudioSingleStream* Make(const char* file, uint32_t category, uint32_t priority, uint32_t flags = 0)
    {
        auto* stream = new CAudioSingleStream();
        std::strcpy(stream->mFileInfo.macPath, file);
        EXPECT_TRUE(CAudioStream::_fixUpStreamFileInfo(&stream->mFileInfo));
        stream->muCategory = category;
        stream->muPriority = priority;
        stream->muStreamFlags = flags;
        stream->muStreamFormat = 1; // 16-bit PCM: quick to write
        mStreams.emplace_back(stream);
        return stream;
    }

    // One game frame: the scheduler and the device, then that frame's audio.
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The scheduler runs first, so what it starts or stops is heard in the same frame's
            // audio.
            SM::Update(1.0f / 30.0f);
            Qorv::Audio::PumpAudioFrames(11, nullptr);
        }
    }

    // Ticks until cond holds, at most frames times; whether it did.
    template <class F>
    bool TickUntil(F cond, int frames = 40)
    {
        // cond is asked before each tick, so one that already holds costs no time. It is asked
        // again below, which counts a change made by the last tick. The default of 40 frames is
        // about 1.3 s.
        for (int i = 0; i < frames && !cond(); ++i)
            Tick();
        return cond();
    }

    static bool Queued(const CAudioStream* s) { return In(SM::GetQueuingStreams(), s); }
    static bool Playing(const CAudioStream* s) { return In(SM::GetPlayingStreams(), s); }
    static bool In(const SM::SStreamArray& array, const CAudioStream* s)
    {
        for (unsigned int i = 0; i < array.muCount; ++i)
            if (array.maTuples[i].mpStream == s)
                return true;
        return false;
    }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CAudioStream>> mStreams;
};

// Who wins a category, and what becomes of the loser after one update.
TEST_F(AudioStreamTest, TheBestCandidateOfACategoryIsQueuedAndTheOthersWaitOrAreDisabled)
{
    struct Case
    {
        const char* name;
        uint32_t first, second;
        uint32_t secondFlags;
        bool secondWins;
        // Also expected of IsEnabled() and of having a sound event: a loser either keeps all three
        // or loses all three.
        bool loserStaysCandidate;
    };
    // Being replaced and arriving too late differ: 5 stays when 7 takes its place, but a 5 that
    // comes after 7 is dropped unless it loops. On a tie the first keeps its place.
    const Case cases[] = {
        {"5 then 7", 5, 7, 0, true, true}, // the replaced best stays a candidate untouched
        {"7 then 5", 7, 5, 0, false, false},
        {"7 then looping 5", 7, 5, CAudioStream::kFlagLooping, false, true},
        {"equal priorities: the later is dropped", 6, 6, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioStream* a = Make("Long", SM::kCategoryMusic, c.first);
        CAudioStream* b = Make("Long", SM::kCategoryMusic, c.second, c.secondFlags);
        a->Enable();
        b->Enable();
        Tick();
        CAudioStream* winner = c.secondWins ? b : a;
        CAudioStream* loser = c.secondWins ? a : b;
        EXPECT_TRUE(Queued(winner) || Playing(winner));
        EXPECT_FALSE(Queued(loser) || Playing(loser));
        EXPECT_EQ(c.loserStaysCandidate, SM::IsStreamCandidate(loser));
        EXPECT_EQ(c.loserStaysCandidate, loser->IsEnabled());
        EXPECT_EQ(c.loserStaysCandidate, loser->GetSoundEvent() != nullptr);
        // Both are disabled and an update is run before they are deleted, so the next case finds
        // the category empty.
        a->Disable();
        b->Disable();
        Tick();
        mStreams.clear();
    }
}

TEST_F(AudioStreamTest, AStreamOfEqualPriorityToTheOneQueuedOrPlayingIsRefused)
{
    CAudioStream* first = Make("Long", SM::kCategoryMusic, 4);
    first->Enable();
    // Ten frames, a third of a second, are enough here for the data to load and play to begin.
    Tick(10);
    ASSERT_TRUE(Playing(first));
    CAudioStream* rival = Make("Long", SM::kCategoryMusic, 4);
    rival->Enable();
    // Asked directly, the manager answers false at once; the following update then disables the
    // rival, which does not loop.
    EXPECT_FALSE(SM::QueueStream(rival));
    Tick();
    EXPECT_TRUE(Playing(first));
    EXPECT_FALSE(rival->IsEnabled());
}

TEST_F(AudioStreamTest, ThePriorityFloorDropsLowerStreamsUntilTheLastUnlockAndWorksWhenQuiet)
{
    SM::LockStreamPriorityLevel(10);
    SM::LockStreamPriorityLevel(3); // lower: counted, floor kept
    EXPECT_EQ(10, SM::GetLockedStreamPriority());
    CAudioStream* low = Make("Long", SM::kCategoryMusic, 9);
    // Equal to the floor of 10, so it passes; 9 does not.
    CAudioStream* voice = Make("Long", SM::kCategoryVoice, 10);
    low->Enable();
    voice->Enable();
    Tick();
    EXPECT_FALSE(low->IsEnabled());
    EXPECT_TRUE(Queued(voice) || Playing(voice));
    SM::UnlockStreamPriorityLevel();
    // One lock is still counted, so the floor stays at 10 and does not fall to the 3 that was
    // asked for.
    EXPECT_EQ(10, SM::GetLockedStreamPriority());
    SM::UnlockStreamPriorityLevel();
    EXPECT_EQ(SM::kNoStreamPriority, SM::GetLockedStreamPriority());
    SM::UnlockStreamPriorityLevel(); // an extra unlock changes nothing
    EXPECT_EQ(SM::kNoStreamPriority, SM::GetLockedStreamPriority());

    mStreams.clear();
    SM::Reset(false);
    SM::SetForcedQuiet(true);
    SM::Init(0);
    SM::LockStreamPriorityLevel(7);
    EXPECT_EQ(7, SM::GetLockedStreamPriority());
    SM::UnlockStreamPriorityLevel();
    EXPECT_EQ(SM::kNoStreamPriority, SM::GetLockedStreamPriority());
    SM::SetForcedQuiet(false);
}

TEST_F(AudioStreamTest, AFinishedLoopingStreamIsRequeuedAndAFinishedOneShotIsDisabled)
{
    CAudioStream* loop = Make("Long", SM::kCategoryMusic, 1, CAudioStream::kFlagLooping);
    CAudioStream* once = Make("Short", SM::kCategorySFX, 1);
    loop->Enable();
    once->Enable();
    EXPECT_NE(0u, loop->muStreamFlags & CAudioStream::kFlagStaysRegistered);
    EXPECT_TRUE(TickUntil([&] { return !once->IsEnabled(); })); // 0.25 s long
    ASSERT_TRUE(Playing(loop));
    ASSERT_TRUE(loop->HasStarted());

    // Used instead of waiting for the end, which would take 300 frames of 1/30 s.
    loop->GetSoundEvent()->Stop();
    bool requeued = false;
    for (int i = 0; i < 20 && !requeued; ++i)
    {
        Tick();
        // Looked at after every tick, since the stream moves on from the queue to playing and a
        // single late look could miss it.
        requeued = Queued(loop);
    }
    EXPECT_TRUE(requeued);
    EXPECT_TRUE(loop->IsEnabled());
    Tick(10);
    EXPECT_TRUE(Playing(loop));
}

// The lower stream of a category is pushed out by a higher one and comes back
// once that one has ended.
TEST_F(AudioStreamTest, TheLowerStreamOfACategoryResumesAfterTheHigherEnds)
{
    // Looping keeps it among the candidates when it loses its place; that is what lets it return.
    CAudioStream* music = Make("Long", SM::kCategoryMusic, 2, CAudioStream::kFlagLooping);
    music->Enable();
    Tick(10);
    ASSERT_TRUE(Playing(music));
    CAudioStream* sting = Make("Short", SM::kCategoryMusic, 8);
    sting->Enable();
    Tick();
    EXPECT_TRUE(Queued(sting) || Playing(sting));
    EXPECT_FALSE(Playing(music));
    EXPECT_TRUE(SM::IsStreamCandidate(music));
    bool back = false;
    // Time for the 0.25 s sting to load and end and for music to be queued and loaded again.
    for (int i = 0; i < 40 && !back; ++i)
    {
        Tick();
        back = Playing(music);
    }
    EXPECT_TRUE(back);
    EXPECT_FALSE(sting->IsEnabled());
}

TEST_F(AudioStreamTest, PausingACategoryHoldsItsStreamsUntilResumed)
{
    CAudioStream* music = Make("Long", SM::kCategoryMusic, 1);
    music->Enable();
    Tick(10);
    ASSERT_TRUE(Playing(music));
    SM::PauseSoundCategory(SM::kCategoryMusic);
    Tick();
    EXPECT_EQ(Qorv::Sound::kEventPaused, music->GetSoundEvent()->GetStatus());
    CAudioStream* voice = Make("Long", SM::kCategoryVoice, 1);
    voice->Enable();
    // Paused before the first update after Enable, so the stream has had no chance to be queued.
    SM::PauseSoundCategory(SM::kCategoryVoice);
    Tick(10);
    EXPECT_TRUE(SM::IsStreamCandidate(voice)); // not even queued while paused
    SM::ResumeSoundCategory(SM::kCategoryVoice);
    Tick(10);
    EXPECT_TRUE(Playing(voice));
    SM::KillCurrentStream(SM::kCategoryGUI); // nothing plays there: nothing happens
    EXPECT_TRUE(Playing(voice));
    SM::KillCurrentStream(SM::kCategoryVoice);
    EXPECT_FALSE(Playing(voice));
}

// Manual-start streams are only preloaded; StartStream plays them once ready.
// With every queue slot held by one, a further stream is refused, not lost.
TEST_F(AudioStreamTest, ManualStreamsHoldTheirSlotsAndAStreamThatCannotBeQueuedReportsFalse)
{
    CAudioStream* held[3];
    // Three different categories, so the streams do not compete with each other and together fill
    // the three slots.
    const SM::ESoundCategory categories[3] = {SM::kCategoryVoice, SM::kCategoryConversation, SM::kCategoryGUI};
    for (int i = 0; i < 3; ++i)
    {
        held[i] = Make("Long", categories[i], 5, CAudioStream::kPreloadFlags);
        held[i]->Enable();
        EXPECT_FALSE(SM::StartStream(held[i])); // not queued yet
        // Preloading moves the stream from the candidates to the queue. StartStream needs it
        // there, which is why it fails above, and a second preload finds no candidate.
        ASSERT_TRUE(SM::PreloadStream(held[i]));
        EXPECT_FALSE(SM::PreloadStream(held[i])); // no longer a candidate
    }
    // The same ten frames are enough for an ordinary stream to start playing.
    Tick(10);
    for (CAudioStream* stream : held)
        EXPECT_TRUE(Queued(stream)); // ready, but nobody started them

    // Priority 9 beats the held streams' 5 but does not push them out: they belong to other
    // categories, and no slot is free.
    CAudioStream* music = Make("Long", SM::kCategoryMusic, 9);
    music->Enable();
    EXPECT_FALSE(SM::QueueStream(music));
    Tick();
    EXPECT_FALSE(music->IsEnabled());

    EXPECT_TRUE(SM::StartStream(held[0]));
    // No tick in between: a stream that is ready starts inside the call, and its hold flag is
    // gone.
    EXPECT_TRUE(Playing(held[0]));
    EXPECT_EQ(0, held[0]->GetSoundEvent()->muFlags & Qorv::Sound::Event::kFlagHold);
}

TEST_F(AudioStreamTest, AThreeDStreamPlaysWhileAListenerIsInReachOrItsMinimumVolumeIsAboveZero)
{
    SM::ActivateListener(0);
    SM::TeleportListener(0, Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CAudioStream* near = Make("Long", SM::kCategory3D, 1, CAudioStream::kFlag3D);
    CAudioStream* loud = Make("Long", SM::kCategorySFX, 1, CAudioStream::kFlag3D);
    // The reach includes its edge. From the origin, (6, 8, 0) is sqrt(36 + 64) = 10 away, just
    // inside.
    near->mfFalloffMax = loud->mfFalloffMax = 10.0f;
    near->mLocation = Qorv::Vector3(6.0f, 8.0f, 0.0f); // exactly at the edge
    loud->mLocation = Qorv::Vector3(100.0f, 0.0f, 0.0f);
    // At a distance of 100 it is far out of reach; the volume above zero alone keeps it playing.
    loud->mfMinVolume = 0.1f;
    near->Enable();
    loud->Enable();
    Tick(10);
    ASSERT_TRUE(Playing(near));
    ASSERT_TRUE(Playing(loud));
    // One unit further makes it sqrt(49 + 64), about 10.6, and the stream is dropped on the next
    // update.
    SM::TeleportListener(0, Qorv::Vector3(-1.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(Playing(near));
    EXPECT_FALSE(near->IsEnabled());
    EXPECT_TRUE(Playing(loud));
}

TEST_F(AudioStreamTest, NamesResolveToTheLanguageFolderThenTheCommonOneAndUnsafeNamesAreRefused)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(AudWriter::Write(EAudFormat::kPcm16, Tone(1000, 440.0), {}, file));
    const std::string language = Qorv::GetCurrentLanguage();
    mDisc.Write("AUDIO/BGM/" + language + "/Speech.AUD", file);
    mDisc.Mount();
    struct Case
    {
        std::string name;
        bool ok;
        std::string path;
    };
    // The folder takes 10 characters and the extension 4, so 49 for the name make 63 and 50 make
    // 64, one too many. Empty names and names with a slash of either kind are refused; a name
    // found in neither folder still gets the common path.
    const Case cases[] = {
        {"Speech", true, "AUDIO/BGM/" + language + "/Speech.AUD"},
        {"Long", true, "AUDIO/BGM/Long.AUD"},
        {"Missing", true, "AUDIO/BGM/Missing.AUD"}, // the fallback is not tested
        {"", false, ""},
        {"../Long", false, ""},
        {"sub/Long", false, ""},
        {"sub\\Long", false, ""},
        {std::string(49, 'n'), true, "AUDIO/BGM/" + std::string(49, 'n') + ".AUD"}, // 63 characters
        {std::string(50, 'n'), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Qorv::Sound::StreamFileInfo info;
        std::strncpy(info.macPath, c.name.c_str(), sizeof(info.macPath) - 1);
        EXPECT_EQ(c.ok, CAudioStream::_fixUpStreamFileInfo(&info));
        if (c.ok)
        {
            EXPECT_EQ(c.path, info.macPath);
        }
    }
}

// Read as the loader reads them: the shared properties (looping, 3-D, the
// location) belong to the object they were read for, not to the next one.
TEST_F(AudioStreamTest, PropertiesFillTheStreamAndSharedOnesDoNotCarryOver)
{
    Qorv::PropertyListRegistrar::Init();
    const auto set = [](CAudioStream& stream, Qorv::PropertyList& list, const char* name, const char* text) {
        Qorv::Property* property = list.FindProperty(name);
        ASSERT_NE(nullptr, property) << name;
        EXPECT_TRUE(property->FromString(&stream, text)) << name;
    };
    Exposed<CAudioSingleStream> first;
    set(first, CAudioStream::sPropertyList, "Looping (DX9)", "1");
    set(first, CAudioStream::sPropertyList, "Enable 3D Sound", "1");
    set(first, CAudioStream::sPropertyList, "Location", "1 0 0 0 1 0 0 0 1 4 5 6");
    set(first, CAudioStream::sPropertyList, "Stream", "3");
    set(first, CAudioSingleStream::sPropertyList, "Stream_Name", "Long");
    // Zero means accepted. After this call the shared values are in the stream's own fields: the
    // two flags are combined, and of the twelve numbers of Location the last three, 4 5 6, are the
    // position.
    ASSERT_EQ(0u, first._onPostStuff());
    EXPECT_EQ(CAudioStream::kFlagLooping | CAudioStream::kFlag3D, first.muStreamFlags);
    EXPECT_EQ(Qorv::Vector3(4.0f, 5.0f, 6.0f), first.mLocation);
    EXPECT_EQ(3u, first.muCategory);
    EXPECT_STREQ("AUDIO/BGM/Long.AUD", first.mFileInfo.macPath);

    // Given a name only. A looping or 3-D flag or the location 4, 5, 6 showing up here would have
    // come from first.
    Exposed<CAudioSingleStream> second;
    set(second, CAudioSingleStream::sPropertyList, "Stream_Name", "Long");
    ASSERT_EQ(0u, second._onPostStuff());
    EXPECT_EQ(0u, second.muStreamFlags);
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), second.mLocation);
    EXPECT_EQ(static_cast<uint32_t>(SM::kCategoryMusic), second.muCategory); // no "Stream": music

    Exposed<CAudioSingleStream> unnamed; // nothing to play: refused at load
    EXPECT_NE(0u, unnamed._onPostStuff());
}

// The names have no files on the disc and need none, since the test does not tick the scheduler.
TEST_F(AudioStreamTest, RandomStreamsPickInOrderCountVoiceLinesAndNeedTwoNamesWithoutGaps)
{
    Exposed<CAudioRandomStream> loop;
    loop.muStreamFormat = 1;
    std::strcpy(loop.maFileInfo[0].macPath, "A");
    std::strcpy(loop.maFileInfo[1].macPath, "B");
    std::strcpy(loop.maFileInfo[2].macPath, "C");
    // Order 1 goes through the names in sequence, one step for each Enable, and starts over after
    // the last: A, B, C, A.
    loop.muCreationOrder = 1;
    ASSERT_EQ(0u, loop._onPostStuff());
    EXPECT_EQ(3, loop.GetValidNameCount());
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i)
    {
        loop.Enable();
        played.push_back(loop.GetStreamFileInfo()->macPath);
        ASSERT_NE(nullptr, loop.GetSoundEvent());
        EXPECT_EQ(loop.GetStreamFileInfo(), loop.GetSoundEvent()->GetStreamInfo());
        loop.Disable();
    }
    EXPECT_EQ((std::vector<std::string>{"AUDIO/BGM/A.AUD", "AUDIO/BGM/B.AUD", "AUDIO/BGM/C.AUD", "AUDIO/BGM/A.AUD"}),
              played);

    // One counted voice line at a time; disabling it frees the count.
    Exposed<CAudioRandomStream> other;
    std::strcpy(other.maFileInfo[0].macPath, "A");
    std::strcpy(other.maFileInfo[1].macPath, "B");
    ASSERT_EQ(0u, other._onPostStuff());
    ASSERT_EQ(0u, CAudioRandomStream::suTotalNumInstances);
    // Takes the one place, sets the location and enables the stream. A refused line changes
    // neither the count nor its own enabled state.
    EXPECT_TRUE(loop.StartCountedLine(Qorv::Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), loop.mLocation);
    EXPECT_FALSE(other.StartCountedLine(Qorv::Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(other.IsEnabled());
    EXPECT_EQ(1u, CAudioRandomStream::suTotalNumInstances);
    loop.Disable();
    EXPECT_EQ(0u, CAudioRandomStream::suTotalNumInstances);
    EXPECT_TRUE(other.StartCountedLine(Qorv::Vector3(0.0f, 0.0f, 0.0f)));
    other.Disable();
    EXPECT_EQ(0u, CAudioRandomStream::suTotalNumInstances);

    struct Case
    {
        const char* name;
        std::vector<int> slots;
        uint32_t order;
    };
    // Each case breaks one rule: slots 0 and 2 leave slot 1 empty, slot 0 alone is one name too
    // few, and order 7 fails although its two names are fine.
    const Case bad[] = {
        {"a gap", {0, 2}, 1},
        {"one name", {0}, 1},
        {"no order to pick by", {0, 1}, 7},
    };
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.name);
        Exposed<CAudioRandomStream> stream;
        for (int slot : c.slots)
            std::strcpy(stream.maFileInfo[slot].macPath, "A");
        stream.muCreationOrder = c.order;
        EXPECT_NE(0u, stream._onPostStuff());
    }
}

TEST_F(AudioStreamTest, AStreamStartsItsAgentOnceAndRunsItsCompletionAgentWhenItEnds)
{
    // Counts through a reference to the test's own variable, so the number can be read whatever
    // becomes of the agent.
    struct Count : Qorv::Agent
    {
        explicit Count(int& n) : mN(n) {}
        void Do(void*) override { ++mN; }
        int& mN;
    };
    int started = 0;
    int completed = 0;
    CAudioStream* stream = Make("Short", SM::kCategorySFX, 1);
    stream->SetStartAgent(new Count(started));
    stream->SetCompletionAgent(new Count(completed));
    stream->Enable();
    ASSERT_TRUE(TickUntil([&] { return stream->HasStarted(); }));
    stream->Pause();
    Tick();
    stream->Resume();
    EXPECT_TRUE(TickUntil([&] { return !stream->IsEnabled(); }));
    EXPECT_EQ(1, started);
    EXPECT_EQ(1, completed);
    EXPECT_FALSE(stream->IsEnabled());
}

// Four recordings with markers every 0.1 s; each marker leads to the same
// marker of the neighbours.
class MoodMusicTest : public AudioStreamTest
{
protected:
    static constexpr uint16_t kMarkers = 20;

    void SetUp() override
    {
        AudioStreamTest::SetUp();
        // 64000 samples are 2 s. Markers sit at 3200, 6400 and so on, the twentieth at 64000, the
        // very end.
        for (int i = 0; i < 4; ++i)
            WriteAud("AUDIO/BGM/Mood" + std::to_string(i) + ".AUD", 64000);
        mDisc.Mount();
        for (uint16_t m = 0; m < kMarkers; ++m)
        {
            mUp[m] = mDown[m] = m;
            mPositions[m] = 3200u * (m + 1u);
        }
        // One table serves the four recordings. It only points at the fixture's arrays, which must
        // stay in place while it is used.
        mTable.mpPositions = mPositions;
        mTable.mpUpIndices = mUp;
        mTable.mpDownIndices = mDown;
        mTable.muCount = kMarkers;
        mpStream = new Exposed<CAudioMultipleStream>();
        for (int i = 0; i < 4; ++i)
        {
            std::strcpy(mpStream->maFileInfo[i].macPath, ("Mood" + std::to_string(i)).c_str());
            mpStream->mapMarkers[i] = &mTable;
        }
        ASSERT_EQ(0u, mpStream->_onPostStuff());
        mpStream->muStreamFormat = 1;
        mpStream->muStreamFlags = CAudioStream::kFlagLooping;
        mStreams.emplace_back(mpStream);
        mpMusic = std::make_unique<CMoodControlledMusic>();
        mpMusic->SetDefaultStream(mpStream);
        GameSpecific::SetMoodLevel(0);
    }
    void TearDown() override
    {
        // The music refers to mpStream, which the base TearDown deletes, so it has to go first.
        mpMusic.reset();
        GameSpecific::SetMoodLevel(0);
        AudioStreamTest::TearDown();
    }

    bool AtMarker(uint32_t position) const
    {
        return std::find(std::begin(mPositions), std::end(mPositions), position) != std::end(mPositions);
    }

    uint32_t mPositions[kMarkers];
    uint16_t mUp[kMarkers];
    uint16_t mDown[kMarkers];
    AudioMarkerHandler mTable;
    Exposed<CAudioMultipleStream>* mpStream = nullptr;
    std::unique_ptr<CMoodControlledMusic> mpMusic;
};

TEST_F(MoodMusicTest, AJumpOfTheMoodStepsThroughEachRecordingAtMarkersAtLeastASecondApart)
{
    mpMusic->Enable();
    ASSERT_TRUE(TickUntil([&] { return Playing(mpStream); }));
    // From 0 straight to 3, yet the recordings must be passed one at a time: 1, 2, 3.
    GameSpecific::SetMoodLevel(3);
    std::vector<std::pair<int, uint16_t>> steps; // frame, recording
    uint16_t current = 0;
    // 150 frames are 5 s, room for three steps that are at least a second apart. mpMusic is not
    // updated by hand; Tick alone moves it on.
    for (int frame = 0; frame < 150 && current != 3; ++frame)
    {
        Tick();
        if (mpStream->GetSwitchFlags() & CAudioMultipleStream::kSwitchIssued)
        {
            EXPECT_TRUE(AtMarker(mpStream->GetSwitchPosition()) || mpStream->GetSwitchPosition() == 0);
        }
        if (mpStream->GetCurrentIndex() != current)
        {
            current = mpStream->GetCurrentIndex();
            steps.emplace_back(frame, current);
        }
    }
    ASSERT_EQ(3u, steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ(i + 1, steps[i].second);
        if (i > 0)
        {
            EXPECT_GE(steps[i].first - steps[i - 1].first, 30); // 1 s of 30 frames
        }
    }
    EXPECT_TRUE(Playing(mpStream));
    EXPECT_STREQ("AUDIO/BGM/Mood3.AUD", mpStream->GetSoundEvent()->GetStreamInfo()->macPath);
}

// Without audio frames a request stays issued: the mood can be changed under it.
TEST_F(MoodMusicTest, TheLevelIsClampedAndIgnoredWhileASwitchIsIssued)
{
    mpMusic->Enable();
    ASSERT_TRUE(TickUntil([&] { return Playing(mpStream); }));
    // One past the last recording; it is cut down to 3.
    GameSpecific::SetMoodLevel(4);
    // 1.5 s exceeds the second required between switches. The target is set by the first update,
    // and by the second a switch is issued to the neighbour, 1, not to 3.
    mpMusic->Update(1.5f);
    EXPECT_EQ(3, mpStream->GetTargetIndex());
    mpMusic->Update(1.5f);
    EXPECT_EQ(1, mpStream->GetPendingIndex());
    ASSERT_NE(0, mpStream->GetSwitchFlags() & CAudioMultipleStream::kSwitchIssued);
    // The issued switch blocks it: target 3 and pending 1 stay as they were.
    GameSpecific::SetMoodLevel(0);
    mpMusic->Update(1.5f);
    EXPECT_EQ(3, mpStream->GetTargetIndex());
    EXPECT_EQ(1, mpStream->GetPendingIndex());
}

// Every marker of the current recording already passed: the pass wraps once
// (it does not go round the table again) and the switch starts at position 0.
TEST_F(MoodMusicTest, PassingTheLastMarkerWrapsAndSwitchesAtTheStart)
{
    // Samples right at the start, so they lie behind the play position as soon as it exceeds 3.
    uint32_t positions[3] = {1, 2, 3};
    uint16_t up[3] = {99, 1, 2}; // 99: past the neighbour's table, so its marker 0
    uint16_t down[3] = {0, 1, 2};
    AudioMarkerHandler early;
    early.mpPositions = positions;
    early.mpUpIndices = up;
    early.mpDownIndices = down;
    early.muCount = 3;
    // Replaces the table of recording 0 only; recording 1 keeps its 20 markers, which is why index
    // 99 is out of range there.
    mpStream->mapMarkers[0] = &early;
    mpMusic->Enable();
    ASSERT_TRUE(TickUntil([&] { return Playing(mpStream) && mpStream->GetSoundEvent()->GetPlayPosition() > 3; }));
    mpMusic->Update(0.0f); // passes the markers: 1 and 2 now, 0 after the wrap
    EXPECT_EQ(0, mpStream->GetCurrentMarker());
    GameSpecific::SetMoodLevel(1);
    mpMusic->Update(1.5f);
    mpMusic->Update(1.5f);
    ASSERT_NE(0, mpStream->GetSwitchFlags() & CAudioMultipleStream::kSwitchIssued);
    EXPECT_EQ(0u, mpStream->GetSwitchPosition());
    EXPECT_EQ(0, mpStream->GetPendingMarker());
    // Marker 0 of recording 1 is at sample 3200, so that is the position expected.
    EXPECT_EQ(mPositions[0], mpStream->maFileInfo[1].muPosition);
}

TEST_F(MoodMusicTest, ChangingTheStreamSwapsWhatPlaysAndLinkingNeedsAnAttachedMultipleStream)
{
    mpMusic->Enable();
    EXPECT_TRUE(mpStream->IsEnabled());
    mpMusic->ChangeAudioStream(mpStream); // the current one: nothing happens
    EXPECT_TRUE(mpStream->IsEnabled());
    auto* other = new Exposed<CAudioMultipleStream>();
    mStreams.emplace_back(other);
    std::strcpy(other->maFileInfo[0].macPath, "Mood1");
    other->_onPostStuff();
    // The swap is done within the call: the old stream is disabled and the new one enabled without
    // a tick.
    mpMusic->ChangeAudioStream(other);
    EXPECT_FALSE(mpStream->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    // Goes back to the stream given to SetDefaultStream in SetUp.
    mpMusic->ResetAudioStream();
    EXPECT_TRUE(mpStream->IsEnabled());
    EXPECT_FALSE(other->IsEnabled());
    mpMusic->Disable();
    EXPECT_FALSE(mpStream->IsEnabled());

    struct Linkable : CMoodControlledMusic
    {
        using CMoodControlledMusic::_onLink;
    };
    Linkable bare; // nothing attached in the level data
    EXPECT_NE(0u, bare._onLink());
}

} // namespace
