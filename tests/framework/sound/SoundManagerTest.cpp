// The sound manager, archetypes, sounds and listeners over the real engine
// with the demo bank loaded in slot 0 (sample 0 a blip, 1 a looping hum).
#include "framework/sound/SoundManager.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/MallocBackedSharedAllocationListAllocator.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Agent.h"
#include "engine/shell/Variable.h"
#include "engine/sound/Category.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/Listener.h"
#include "engine/sound/SoundMgr.h"
#include "framework/motion/MotionManager.h"
#include "framework/sound/AudioMarkerHandler.h"
#include "framework/sound/CListener.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundMultipleArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundBankHandler.h"
#include "framework/sound/SoundRefHandler.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "tests/framework/motion/MotionTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;
using SM = SoundManager;

// Counts its runs in an integer of the test, held by reference, so that integer has to outlive the
// sound the agent is given to.
struct SoundManagerAgent : Qorv::Agent
{
    explicit SoundManagerAgent(int& runs) : mRuns(runs) {}
    void Do(void*) override { ++mRuns; }
    int& mRuns;
};

// Starts the engine with the demo bank for each test and tears it down in a fixed order: sounds
// first, then the archetypes they point to, then the shared record. Tests get archetypes from
// Single, which keeps them in the fixture, and play them through the static manager, so whatever a
// test changes there lasts until it is put back.
class SoundManagerTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SM::SetForcedQuiet(false);
        ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
    }
    void TearDown() override
    {
        // Quiet mode has to be lifted before Init, or Init would leave sound off for the tests
        // that follow.
        SM::SetForcedQuiet(false);
        SM::Init(0); // leaves sound on for the next test
        SM::Reset(true);
        mArchetypes.clear(); // after their sounds
        // The shared record is static and feeds ComputeFlags, so a value left in it would change
        // the archetypes of the next test.
        CSoundArchetype::sShared = {};
        ObjectModelTest::TearDown();
    }
    // The vector owns the archetype through a unique_ptr, so the returned pointer stays valid when
    // later calls make the vector grow.
    CSoundSingleArchetype* Single(int type = CSoundArchetype::kSoundTypePersistent,
                                  uint32_t category = SM::kCategorySFX, uint16_t sample = 0, uint16_t slot = 0)
    {
        mArchetypes.emplace_back(QorvTest::MakeSingleArchetype("S", category, type, sample, slot));
        return mArchetypes.back().get();
    }
    static float Volume(int category) { return SM::GetCategory(SM::ESoundCategory(category))->mfVolume; }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundSingleArchetype>> mArchetypes;
};

TEST_F(SoundManagerTest, QuietModeKeepsTheShellVariablesAndDoesNothingElse)
{
    SM::SetForcedQuiet(true);
    // The 7 is there to be overwritten: Init sets the variables to their defaults even in quiet
    // mode, and volume_sfx reads 50 below.
    Qorv::Shell::Variable::SetIntegerValue("volume_sfx", 7);
    SM::Init(0);
    int values[4] = {};
    const char* names[4] = {"volume_music", "volume_sfx", "volume_speech", "volume_movie"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Qorv::Shell::Variable::GetIntegerValue(names[i], values[i])) << names[i];
    EXPECT_EQ(100, values[0]);
    EXPECT_EQ(50, values[1]);
    EXPECT_EQ(50, values[2]);
    EXPECT_EQ(50, values[3]);
    EXPECT_TRUE(SM::IsQuiet());
    EXPECT_EQ(nullptr, SM::GetListener(0));
    // The count stays 2 although GetListener returns null, so a loop over the listeners has to
    // check each pointer.
    EXPECT_EQ(2u, SM::GetNumListeners());
    auto archetype = Single(CSoundArchetype::kSoundTypeFireAndForget);
    SM::PlayFireAndForget(archetype, Vector3(1, 2, 3), 1.0f);
    EXPECT_EQ(0u, SM::GetFireAndForgetCount());
    // Quiet mode makes no persistent sound, so owners must be ready for null. A bank load, by
    // contrast, reports slot 0 and not the -1 of a failure.
    EXPECT_EQ(nullptr, SM::CreatePersistent(archetype));
    EXPECT_EQ(0, QorvTest::LoadTestBank());
    EXPECT_FALSE(SM::DuckVolumeScale(SM::kCategoryMusic, 0.5f));
}

// A category's volume is the product of its shell volume over 100, its peak, the master volume and
// its duck scale. Music goes 1.0 x 0.5 (duck) x 0.5 (peak) x 0.5 (master) = 0.125, and back to
// 0.25 when the duck is lifted.
TEST_F(SoundManagerTest, ShellVolumesDuckingAndPeaksMakeTheCategoryVolumes)
{
    // "volume_sfx" 50 drives categories 0, 1 and 4; music starts at 100.
    for (int c : {0, 1, 4})
        EXPECT_FLOAT_EQ(0.5f, Volume(c)) << c;
    EXPECT_FLOAT_EQ(1.0f, Volume(SM::kCategoryMusic));
    // The change reaches the categories as soon as the variable is set, with no new Init; one
    // speech variable drives both voice and conversation.
    Qorv::Shell::Variable::SetIntegerValue("volume_speech", 20);
    EXPECT_FLOAT_EQ(0.2f, Volume(SM::kCategoryVoice));
    EXPECT_FLOAT_EQ(0.2f, Volume(SM::kCategoryConversation));

    // A scale of 1.0 would change nothing, so it is refused and the category does not count as
    // ducked.
    EXPECT_FALSE(SM::DuckVolumeScale(SM::kCategoryMusic, 1.0f));
    EXPECT_FALSE(SM::IsDucked(SM::kCategoryMusic));
    EXPECT_TRUE(SM::DuckVolumeScale(SM::kCategoryMusic, 0.5f));
    EXPECT_FALSE(SM::DuckVolumeScale(SM::kCategoryMusic, 0.25f)); // ducking does not nest
    EXPECT_FLOAT_EQ(0.5f, Volume(SM::kCategoryMusic));
    SM::SetPeakVolume(SM::kCategoryMusic, 0.5f);
    SM::SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(0.125f, Volume(SM::kCategoryMusic));
    EXPECT_FLOAT_EQ(0.25f, Volume(SM::kCategoryGUI));
    SM::UnduckVolumeScale(SM::kCategoryMusic);
    EXPECT_FLOAT_EQ(0.25f, Volume(SM::kCategoryMusic));
    // Ducks, peaks and the master volume survive a level change.
    EXPECT_TRUE(SM::DuckVolumeScale(SM::kCategorySFX, 0.5f));
    SM::Reset(false);
    // Shell 0.5 times master 0.5 times duck 0.5; had the reset dropped the master volume or the
    // duck, this would read 0.25.
    EXPECT_FLOAT_EQ(0.125f, Volume(SM::kCategorySFX));
    // Since a reset does not restore these values, the test puts them back by hand for the tests
    // that follow.
    SM::SetMasterVolume(1.0f);
    SM::SetPeakVolume(SM::kCategoryMusic, 1.0f);
    SM::UnduckVolumeScale(SM::kCategorySFX);
}

TEST_F(SoundManagerTest, PausesCountAndAnExtraResumeIsIgnored)
{
    CSoundSingleArchetype* archetype = Single();
    CSound* sound = SM::CreatePersistent(archetype);
    ASSERT_NE(nullptr, sound);
    ASSERT_TRUE(sound->Play());
    SM::PauseSoundCategory(SM::kCategorySFX);
    SM::PauseAllSound();
    // Pausing the category and pausing all sound each add one to the same counter, so two resumes
    // of either kind are needed before the sound runs again.
    EXPECT_EQ(2u, SM::GetPauseCount(SM::kCategorySFX));
    // A pause is first a request to the engine, so a sound counts as paused either when its status
    // says so or while the request is pending.
    auto paused = [&] {
        return sound->GetEventStatus() == Qorv::Sound::kEventPaused || sound->GetEvent()->IsPausePending();
    };
    EXPECT_TRUE(paused());
    SM::ResumeSoundCategory(SM::kCategorySFX);
    EXPECT_TRUE(paused());
    SM::ResumeAllSound();
    EXPECT_FALSE(paused());
    // The counter stops at zero. It is unsigned, so counting below zero would wrap to a huge value
    // and the category would stay paused.
    SM::ResumeSoundCategory(SM::kCategorySFX);
    EXPECT_EQ(0u, SM::GetPauseCount(SM::kCategorySFX));
    SM::DestroySound(sound);
}

TEST_F(SoundManagerTest, BanksTakeTheFirstFreeSlotAndAllFailuresMakeSoundQuiet)
{
    EXPECT_NE(nullptr, SM::GetBankPointer(0));
    // The fixture's bank already holds slot 0, so seven more loads fill the eight slots.
    for (int slot = 1; slot < 8; ++slot)
        EXPECT_EQ(slot, QorvTest::LoadTestBank()) << slot;
    EXPECT_EQ(-1, QorvTest::LoadTestBank()); // a ninth has no slot
    // Slot 3 is now the one gap, and the next load must land in it.
    SM::UnloadBank(3);
    EXPECT_EQ(3, QorvTest::LoadTestBank());
    EXPECT_EQ(-1, QorvTest::LoadTestBank("Missing"));
    // A level reset keeps the banks, while the full reset below unloads them from all eight slots.
    SM::Reset(false);
    EXPECT_NE(nullptr, SM::GetBankPointer(7));
    SM::Reset(true);
    for (unsigned int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(nullptr, SM::GetBankPointer(slot));
    EXPECT_FALSE(SM::IsQuiet()); // failures, but banks were loaded meanwhile
    // This failure comes with no bank loaded since the full reset, so the manager gives up and
    // goes quiet, and the listeners are gone with it.
    EXPECT_EQ(-1, QorvTest::LoadTestBank("Missing"));
    EXPECT_TRUE(SM::IsQuiet());
    EXPECT_EQ(nullptr, SM::GetListener(0));
}

TEST_F(SoundManagerTest, ArchetypeFlagsComeFromItsValuesAndTheSharedRecord)
{
    // The first row is the baseline of type 1, category 4 and default values that the others are
    // read against. The random pitch flag needs a spread of about 0.1: 1.0 to 1.05 does not set
    // it, 1.0 to 1.1 does.
    struct Case
    {
        const char* name;
        float attack, sustainTime, pitchHigh;
        int type;
        uint32_t category;
        bool enable3D;
        bool envelope, randomPitch, positional;
        uint16_t eventFlags; // besides positional
    } cases[] = {
        {"defaults mean no envelope", 0.1f, -1.0f, 1.0f, 1, 4, false, false, false, false, 0},
        {"any envelope value differs", 0.2f, -1.0f, 1.0f, 1, 4, false, true, false, false, 0},
        {"sustain below -1 is still none", 0.1f, -2.0f, 1.0f, 1, 4, false, false, false, false, 0},
        {"pitch 1.0-1.05 is not random", 0.1f, -1.0f, 1.05f, 1, 4, false, false, false, false, 0},
        {"pitch 1.0-1.1 is random", 0.1f, -1.0f, 1.1f, 1, 4, false, false, true, false, 0},
        {"fire-and-forget culls itself", 0.1f, -1.0f, 1.0f, 0, 4, false, false, false, false, 0x20},
        {"looping loops", 0.1f, -1.0f, 1.0f, 2, 4, false, false, false, false, 0x01},
        {"category 1 is 3-D", 0.1f, -1.0f, 1.0f, 1, 1, false, false, false, true, 0},
        {"category 3 is 3-D", 0.1f, -1.0f, 1.0f, 1, 3, false, false, false, true, 0},
        {"Enable 3D Sound", 0.1f, -1.0f, 1.0f, 1, 0, true, false, false, true, 0},
    };
    for (const Case& c : cases)
    {
        CSoundSingleArchetype archetype;
        archetype.mfAttack = c.attack;
        archetype.mfSustainTime = c.sustainTime;
        archetype.mfPitchHigh = c.pitchHigh;
        archetype.miSoundType = c.type;
        archetype.muCategory = c.category;
        // Written for each row, because the record is shared and would otherwise carry one row's
        // setting into the next.
        CSoundArchetype::sShared.mbEnable3D = c.enable3D;
        archetype.ComputeFlags();
        EXPECT_EQ(c.envelope, archetype.HasEnvelope()) << c.name;
        EXPECT_EQ(c.randomPitch, (archetype.GetFlags() & CSoundArchetype::kFlagRandomPitch) != 0) << c.name;
        EXPECT_EQ(c.positional, (archetype.GetEventFlags() & Qorv::Sound::Event::kFlagPositional) != 0) << c.name;
        // The positional bit has its own column, so it is masked out here, leaving 0x20 for
        // fire-and-forget and 0x01 for looping.
        EXPECT_EQ(c.eventFlags, archetype.GetEventFlags() & ~Qorv::Sound::Event::kFlagPositional) << c.name;
    }
    // The shared record is never reset: the next archetype inherits "Channel Output".
    CSoundArchetype::sShared = {};
    CSoundArchetype::sShared.miChannelOutput = 1;
    CSoundSingleArchetype first, second;
    // Computing the first archetype's flags reads the channel output without clearing it, which is
    // why the second one ends up with the same flag.
    first.ComputeFlags();
    second.ComputeFlags();
    EXPECT_EQ(CSoundArchetype::kFlagChannelOutput1, second.GetFlags() & 0xC);
}

TEST_F(SoundManagerTest, MultipleArchetypesUseReferencesUpToTheFirstGapAndPickInOrder)
{
    // The archetypes keep pointers to these entries and are deleted after the test body has ended,
    // so the array is static.
    static SoundRefHandler::SoundRefInfo refs[4] = {{0, 0}, {1, 0}, {5, 0}, {9, 0}};
    // Post-processed objects join the object lists, which delete them.
    auto* gapped = new CSoundMultipleArchetype();
    gapped->mapSoundRefs[0] = &refs[0];
    gapped->mapSoundRefs[1] = &refs[1];
    // Index 2 is null and counting stops there, giving 2 references and not 3.
    gapped->mapSoundRefs[3] = &refs[3]; // after the gap: ignored
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CSoundMultipleArchetype>(gapped));
    EXPECT_EQ(2u, gapped->GetReferenceCount());
    auto* looped = new CSoundMultipleArchetype();
    for (int i = 0; i < 3; ++i)
        looped->mapSoundRefs[i] = &refs[i];
    looped->miCreationOrder = CSoundMultipleArchetype::kOrderLoop;
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CSoundMultipleArchetype>(looped));
    std::vector<uint32_t> order;
    // The fourth pick wraps round to the first reference. The values are the sample numbers 0, 1
    // and 5, not positions in the array.
    for (int i = 0; i < 4; ++i)
        order.push_back(looped->GetSoundIndex());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 5, 0}), order);
    // 7 is neither a position nor a sample number among the three references; -1 and 255 are the
    // answers for such an index.
    EXPECT_FLOAT_EQ(-1.0f, looped->GetVolume(7));
    EXPECT_EQ(255u, looped->GetBankIndex(7));

    auto* unordered = new CSoundMultipleArchetype();
    unordered->mapSoundRefs[0] = &refs[0];
    unordered->miCreationOrder = 3;
    // After a false result the pointer must not be used again.
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<CSoundMultipleArchetype>(unordered)); // deleted: nothing to pick by
    auto* empty = new CSoundSingleArchetype();
    // A single archetype with no sound reference is refused in the same way as one with no usable
    // order.
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<CSoundSingleArchetype>(empty));
}

TEST_F(SoundManagerTest, TheInstanceLimitReplacesTheOldestOnlyForFireAndForget)
{
    auto once = Single(CSoundArchetype::kSoundTypeFireAndForget);
    CSoundArchetype::sShared.mbReplaceOldest = true;
    once->miMaxInstances = 2;
    // ComputeFlags is what carries shared settings into the archetype, so it runs after the record
    // has been changed.
    once->ComputeFlags();
    for (int i = 0; i < 3; ++i)
        SM::PlayFireAndForget(once, Vector3(float(i), 0, 0), 1.0f);
    // With a limit of 2, the third play drops the sound at x = 0 and leaves those at 1 and 2, in
    // playing order.
    ASSERT_EQ(2u, SM::GetFireAndForgetCount());
    EXPECT_EQ(Vector3(1, 0, 0), SM::GetFireAndForget(0)->GetPosition());
    EXPECT_EQ(Vector3(2, 0, 0), SM::GetFireAndForget(1)->GetPosition());
    EXPECT_EQ(2u, once->GetInstanceCount());

    auto kept = Single(CSoundArchetype::kSoundTypePersistent);
    // Replace-oldest is still set in the shared record, yet the third request returns null: a
    // persistent sound belongs to whoever holds its pointer and cannot be taken away to make room.
    kept->miMaxInstances = 2;
    kept->ComputeFlags();
    CSound* a = SM::CreatePersistent(kept);
    CSound* b = SM::CreatePersistent(kept);
    EXPECT_NE(nullptr, b);
    EXPECT_EQ(nullptr, SM::CreatePersistent(kept));
    SM::DestroySound(a);
    SM::DestroySound(b);
    EXPECT_EQ(0u, kept->GetInstanceCount());
}

TEST_F(SoundManagerTest, SoundsPlayStopAndMoveOverTheirEvent)
{
    auto archetype = Single(CSoundArchetype::kSoundTypePersistent, SM::kCategory3D);
    archetype->mfVolumeDelta = 0.4f;
    archetype->mfVolume = 0.5f;
    archetype->mfPitchLow = 1.0f;
    archetype->mfPitchHigh = 1.05f; // below 0.1 apart: always the low value
    archetype->ComputeFlags();
    CSound* sound = SM::CreatePersistent(archetype);
    ASSERT_NE(nullptr, sound);
    int runs = 0;
    sound->SetCompletionAgent(new SoundManagerAgent(runs));
    sound->Stop(); // never started, the agent still runs and stays
    sound->Stop();
    EXPECT_EQ(2, runs);
    sound->SetVolumeScale(0.5f); // no sample yet: stored only
    EXPECT_EQ(1.0f, sound->GetEvent()->mfVolume);
    ASSERT_TRUE(sound->Play());
    // The draw lies within half the delta on either side of the volume, 0.5 - 0.2 to 0.5 + 0.2,
    // and is then multiplied by the stored scale of 0.5. That gives 0.15 to 0.35.
    const float volume = sound->GetEvent()->mfVolume;
    EXPECT_GE(volume, 0.5f * 0.3f);
    EXPECT_LE(volume, 0.5f * 0.7f);
    EXPECT_EQ(1.0f, sound->GetPitch());
    ASSERT_TRUE(sound->Play());
    EXPECT_EQ(volume, sound->GetEvent()->mfVolume); // same sample: no new draw
    EXPECT_TRUE(sound->Start());
    // The two Play calls and the Start above add a single run to the two from Stop.
    EXPECT_EQ(3, runs);

    // Teleporting first fixes the starting point, so the next move covers 2 units in 0.5 s and
    // gives a velocity of 4.
    sound->Teleport(Vector3(0, 0, 0), Vector3(0, 0, 0));
    sound->MoveToPos(Vector3(2, 0, 0), 0.5f);
    EXPECT_EQ(Vector3(4, 0, 0), sound->GetVelocity());
    // With no time elapsed there is nothing to divide by, so just the position follows.
    sound->MoveToPos(Vector3(3, 0, 0), 0.0f); // paused: the velocity stays
    EXPECT_EQ(Vector3(4, 0, 0), sound->GetVelocity());
    EXPECT_EQ(Vector3(3, 0, 0), sound->GetPosition());

    // The archetype lets go of its sounds, so the sound is left with a null archetype and declines
    // to play. Its owner still has to destroy it.
    archetype->DeInit(); // the archetype goes first
    EXPECT_EQ(nullptr, sound->GetArchetype());
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->Start());
    SM::DestroySound(sound);
}

TEST_F(SoundManagerTest, ChanceAndMissingBanksDeclinePlayAndFireAndForgetIsReleased)
{
    auto never = Single(CSoundArchetype::kSoundTypeFireAndForget);
    never->miChanceToPlay = 0;
    SM::PlayFireAndForget(never, Vector3(0, 0, 0), 1.0f);
    EXPECT_EQ(0u, SM::GetFireAndForgetCount());
    // The declined sound is taken off the archetype's count as well, or refused plays would use up
    // its instance limit.
    EXPECT_EQ(0u, never->GetInstanceCount());

    // Slot 5 holds no bank. Creating the sound works all the same, and the missing bank shows up
    // at Play, which leaves the sample index at -1.
    CSoundSingleArchetype* unloaded = Single(CSoundArchetype::kSoundTypePersistent, SM::kCategorySFX, 0, 5);
    CSound* sound = SM::CreatePersistent(unloaded);
    ASSERT_NE(nullptr, sound);
    EXPECT_FALSE(sound->Play());
    EXPECT_EQ(-1, sound->GetSampleIndex());
    SM::DestroySound(sound);

    CSound bare;
    // A sound without an event reports playing, so the status alone does not prove that there is
    // an event behind it.
    EXPECT_EQ(Qorv::Sound::kEventPlaying, bare.GetEventStatus());
}

TEST_F(SoundManagerTest, AFireAndForgetSoundEndsWhenTheEngineReleasesItsEvent)
{
    auto once = Single(CSoundArchetype::kSoundTypeFireAndForget);
    SM::PlayFireAndForget(once);
    ASSERT_EQ(1u, SM::GetFireAndForgetCount());
    const CSound* sound = SM::GetFireAndForget(0);
    // Releasing the event also ends the sound, so the pointer taken above must not be used after
    // this call.
    Qorv::Sound::SoundMgr::EventFree(sound->GetEvent()); // as the engine does when the sound ends
    EXPECT_EQ(0u, SM::GetFireAndForgetCount());
    EXPECT_EQ(0u, once->GetInstanceCount());

    // A persistent sound's released event leaves the sound to its owner.
    auto kept = Single();
    CSound* owned = SM::CreatePersistent(kept);
    Qorv::Sound::SoundMgr::EventFree(owned->GetEvent());
    // The sound outlives its event with a null event pointer and cannot play again, but it still
    // has to go through DestroySound.
    EXPECT_EQ(nullptr, owned->GetEvent());
    EXPECT_FALSE(owned->Play());
    SM::DestroySound(owned);
}

TEST_F(SoundManagerTest, FireAndForgetSoundsReuseFixedSlotsWithoutAllocating)
{
    const unsigned int slots = SM::kFireAndForgetPoolSize;
    ASSERT_EQ(slots, SM::GetFireAndForgetPoolFree());
    // The game's list nodes come from a pool; the test game allocates each
    // one, which would hide what the sounds themselves allocate. The
    // archetype's lists keep the allocator they were made with.
    using Node = Qorv::LinkedList<void>::Node;
    // The node pool is declared before the archetype whose lists draw on it, so it is destroyed
    // after that archetype. This is also why the archetype is made here and not through Single,
    // which would keep it beyond the end of the test.
    Qorv::AllocationList<Node> nodes(64, nullptr);
    Qorv::MallocBackedSharedAllocationListAllocator<Node> pooledNodes(&nodes, nullptr);
    Qorv::AllocatorBase* const savedNodes = Qorv::gpGlobalNodePoolAllocator;
    Qorv::LinkedList<void>::Init(&pooledNodes);
    std::unique_ptr<CSoundSingleArchetype> once(
        QorvTest::MakeSingleArchetype("S", SM::kCategorySFX, CSoundArchetype::kSoundTypeFireAndForget));
    // The global allocator is put back as soon as the archetype is made, so lists made later do
    // not depend on a pool that dies with this test.
    Qorv::LinkedList<void>::Init(savedNodes);

    // Freeing an event removes its sound from the list, so index 0 is a different sound on each
    // pass and the loop ends when the list is empty.
    const auto releaseAll = [] {
        while (SM::GetFireAndForgetCount() > 0)
            Qorv::Sound::SoundMgr::EventFree(SM::GetFireAndForget(0)->GetEvent());
    };
    const auto playAndRelease = [&once, &releaseAll](int sounds) {
        for (int i = 0; i < sounds; ++i)
            SM::PlayFireAndForget(once.get(), Vector3(float(i), 0, 0), 0.5f);
        releaseAll();
    };
    // Whatever is allocated once on first use is allocated here, before the count is taken. The 24
    // sounds played afterwards must add nothing to it.
    playAndRelease(8); // warm-up
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (int round = 0; round < 3; ++round)
        playAndRelease(8);
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
    EXPECT_EQ(slots, SM::GetFireAndForgetPoolFree());

    // A reused slot is a fresh sound: nothing of the previous one is left.
    SM::PlayFireAndForget(once.get(), Vector3(7, 0, 0), 0.25f);
    ASSERT_EQ(1u, SM::GetFireAndForgetCount());
    const CSound* sound = SM::GetFireAndForget(0);
    EXPECT_EQ(Vector3(7, 0, 0), sound->GetPosition());
    // The earlier rounds played at 0.5, so a value left over in the slot would show here.
    EXPECT_EQ(0.25f, sound->GetVolumeScale());
    EXPECT_TRUE(sound->IsFireAndForget());
    EXPECT_FALSE(sound->IsStarted());
    EXPECT_EQ(1u, once->GetInstanceCount());

    // Persistent sounds stay their owners' and take no slot.
    CSound* owned = SM::CreatePersistent(Single());
    ASSERT_NE(nullptr, owned);
    // The one slot missing belongs to the one-shot still playing, not to the persistent sound.
    EXPECT_EQ(slots - 1, SM::GetFireAndForgetPoolFree());
    SM::DestroySound(owned);
    releaseAll(); // before the archetype goes
}

TEST_F(SoundManagerTest, WithEverySlotTakenAOneShotIsSkippedAsWhenNoEventIsFree)
{
    // Sample 1 is the looping hum, which does not run out by itself while the slots are being
    // filled.
    auto hum = Single(CSoundArchetype::kSoundTypeFireAndForget, SM::kCategorySFX, 1);
    const unsigned int slots = SM::kFireAndForgetPoolSize;
    for (unsigned int i = 0; i < slots; ++i)
        SM::PlayFireAndForget(hum, Vector3(float(i), 0, 0), 1.0f);
    ASSERT_EQ(slots, SM::GetFireAndForgetCount());
    ASSERT_EQ(0u, SM::GetFireAndForgetPoolFree());
    // Slots and engine events run out together, so a play that finds no slot finds no event
    // either.
    ASSERT_EQ(0u, Qorv::Sound::Event::GetNumFreeSFXEvents());

    SM::PlayFireAndForget(hum, Vector3(-1, 0, 0), 1.0f); // made on its own, then no event
    EXPECT_EQ(slots, SM::GetFireAndForgetCount());
    // The skipped sound leaves no trace in the archetype's instance count. A persistent request
    // fails too, since it needs an event of its own.
    EXPECT_EQ(slots, hum->GetInstanceCount());
    EXPECT_EQ(nullptr, SM::CreatePersistent(hum));

    // A sound that ends gives back its event and slot for the next one.
    Qorv::Sound::SoundMgr::EventFree(SM::GetFireAndForget(0)->GetEvent());
    EXPECT_EQ(1u, SM::GetFireAndForgetPoolFree());
    SM::PlayFireAndForget(hum, Vector3(-2, 0, 0), 1.0f);
    ASSERT_EQ(slots, SM::GetFireAndForgetCount());
    // The newcomer goes to the end of the list even though the sound that ended was the first one.
    EXPECT_EQ(Vector3(-2, 0, 0), SM::GetFireAndForget(slots - 1)->GetPosition());
    EXPECT_EQ(0u, SM::GetFireAndForgetPoolFree());
}

TEST_F(SoundManagerTest, ALevelFlushStopsPlayingOneShotsAndReturnsTheirSlots)
{
    auto hum = Single(CSoundArchetype::kSoundTypeFireAndForget, SM::kCategorySFX, 1);
    auto blip = Single(CSoundArchetype::kSoundTypeFireAndForget, SM::kCategory3D);
    for (int i = 0; i < 3; ++i)
    {
        SM::PlayFireAndForget(hum, Vector3(0, 0, 0), 1.0f);
        SM::PlayFireAndForget(blip);
    }
    ASSERT_EQ(6u, SM::GetFireAndForgetCount());
    SM::Update(0.05f); // they are heard
    // The level reset has six sounds to flush; the full reset has the single hum started at the
    // end of the first round.
    for (bool full : {false, true})
    {
        SM::Reset(full);
        EXPECT_EQ(0u, SM::GetFireAndForgetCount()) << full;
        EXPECT_EQ(SM::kFireAndForgetPoolSize, SM::GetFireAndForgetPoolFree()) << full;
        EXPECT_EQ(0u, hum->GetInstanceCount()) << full;
        EXPECT_EQ(0u, blip->GetInstanceCount()) << full;
        // Each event taken by a flushed sound is back with the engine, whose record gives the full
        // number.
        EXPECT_EQ(SM::GetEngineRecord().uNumSFXEvents, Qorv::Sound::Event::GetNumFreeSFXEvents()) << full;
        if (!full)
        {
            SM::PlayFireAndForget(hum, Vector3(0, 0, 0), 1.0f); // the next level plays again
            EXPECT_EQ(1u, SM::GetFireAndForgetCount());
        }
    }
}

TEST_F(SoundManagerTest, AnAttachedFireAndForgetSoundFollowsItsTargetAtTheLastFrameTime)
{
    // Motion manager and frame time are global, so their state is noted here and restored at the
    // end.
    const bool wasRunning = MotionManager::IsInitialized();
    const unsigned int phases = MotionManager::GetNumPhases();
    MotionManager::Init(1);
    const float savedFrameTime = GameState::GetLastFrameTime();
    GameState::SetLastFrameTime(0.5f);
    QorvTest::TestLocatable target;
    target.mPos = Vector3(1, 0, 0);
    SM::PlayFireAndForget(Single(CSoundArchetype::kSoundTypeFireAndForget, SM::kCategory3D), &target, 0.5f);
    ASSERT_EQ(1u, SM::GetFireAndForgetCount());
    const CSound* sound = SM::GetFireAndForget(0);
    EXPECT_EQ(0.5f, sound->GetVolumeScale());
    // The first pass settles the sound at x = 1, so the second one measures just the move from 1
    // to 3.
    MotionManager::UpdatePass(0, 0.5f);
    target.mPos = Vector3(3, 0, 0);
    MotionManager::UpdatePass(0, 0.5f);
    EXPECT_EQ(Vector3(3, 0, 0), sound->GetPosition());
    EXPECT_EQ(Vector3(4, 0, 0), sound->GetVelocity()); // 2 units over the 0.5 s frame
    // The sound has to go while its target and the motion manager still exist, since it is
    // attached to one and carried by the other.
    SM::Reset(false);
    GameState::SetLastFrameTime(savedFrameTime);
    MotionManager::Shutdown();
    if (wasRunning)
        MotionManager::Init(phases);
}

// Each way an attached sound dies, before and after its leader, with the motion
// manager running and without it: nothing may stay registered on the leader.
TEST_F(SoundManagerTest, AnAttachedSoundAndItsLeaderDieInEitherOrder)
{
    // Two of these deaths apply to fire-and-forget sounds and one to a persistent sound, so the
    // kind of death also decides which kind of sound a case makes.
    enum EDeath
    {
        kEnds,      // a fire-and-forget sound's event is released
        kDestroyed, // its owner destroys it
        kReset,     // the level's fire-and-forget sounds are reset
    };
    struct Case
    {
        const char* name;
        EDeath death;
        bool soundFirst;
        bool managerRunning;
    };
    const Case cases[] = {
        {"ends, then leader", kEnds, true, true},
        {"destroyed, then leader", kDestroyed, true, true},
        {"reset, then leader", kReset, true, true},
        {"leader, then ends", kEnds, false, true},
        {"leader, then destroyed", kDestroyed, false, true},
        {"destroyed without manager, then leader", kDestroyed, true, false},
        {"ends without manager, then leader", kEnds, true, false},
        {"leader without manager, then destroyed", kDestroyed, false, false},
    };
    // Restoring in a destructor also covers the early return of a failed assertion. The members
    // read the manager's state when the object is made, before the loop first shuts the manager
    // down.
    struct RestoreMotion
    {
        ~RestoreMotion()
        {
            MotionManager::Shutdown();
            if (mbWasRunning)
                MotionManager::Init(muPhases);
        }
        bool mbWasRunning = MotionManager::IsInitialized();
        unsigned int muPhases = MotionManager::GetNumPhases();
    } restoreMotion;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Shutting down first gives each case a manager without leftovers, or none at all.
        MotionManager::Shutdown();
        if (c.managerRunning)
            MotionManager::Init(1);
        const bool fireAndForget = c.death != kDestroyed;
        CSoundSingleArchetype* archetype =
            Single(fireAndForget ? CSoundArchetype::kSoundTypeFireAndForget : CSoundArchetype::kSoundTypePersistent,
                   SM::kCategory3D);
        auto leader = std::make_unique<QorvTest::TestLocatable>();
        leader->mPos = Vector3(2, 0, 0);
        CSound* owned = nullptr;
        if (fireAndForget)
            SM::PlayFireAndForget(archetype, leader.get(), 1.0f);
        else if ((owned = SM::CreatePersistent(archetype)))
            SM::AttachSound(owned, leader.get());
        const CSound* sound = fireAndForget ? SM::GetFireAndForget(0) : owned;
        ASSERT_NE(nullptr, sound);
        // Without the motion manager nothing carries the sound: it stays where it was.
        EXPECT_EQ(c.managerRunning ? Vector3(2, 0, 0) : Vector3(0, 0, 0), sound->GetPosition());
        // It must run once per case, since the sound it kills is gone afterwards.
        auto killSound = [&] {
            switch (c.death)
            {
                case kEnds:
                    Qorv::Sound::SoundMgr::EventFree(sound->GetEvent());
                    break;
                case kDestroyed:
                    SM::DestroySound(owned);
                    break;
                case kReset:
                    SM::Reset(false);
                    break;
            }
        };
        if (c.soundFirst)
        {
            killSound();
            // A pass between the two deaths would reach the dead sound if the leader still had it
            // registered; destroying the leader next checks its own list in the same way.
            MotionManager::UpdatePass(0, 0.1f);
            leader.reset();
        }
        else
        {
            // Here the sound has to survive losing its leader, sit through a pass without one, and
            // still be able to die normally.
            leader.reset();
            MotionManager::UpdatePass(0, 0.1f);
            killSound();
        }
        // The last pass runs with both gone and also in the cases without a manager, where it has
        // nothing to do.
        MotionManager::UpdatePass(0, 0.1f);
        EXPECT_EQ(0u, SM::GetFireAndForgetCount());
        EXPECT_EQ(0u, archetype->GetInstanceCount());
        if (c.managerRunning)
        {
            // With the manager running, the controller list and the node count must both be back
            // to empty; a leftover in either would be a registration that outlived its object.
            EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
            EXPECT_EQ(0u, MotionManager::GetObjectNodeCount());
        }
    }
}

// ---- records ----

bool Read(void*& asset, uint32_t sizeWord, const std::vector<uint8_t>& payload,
          bool (*load)(Qorv::SerialData&, unsigned int, void*&), unsigned int unit = 1)
{
    Qorv::MemSerialData stream;
    // Open is given a writable pointer, so the stream reads from a copy and the caller's payload
    // stays const.
    std::vector<uint8_t> bytes = payload;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    // The limit is the smaller of the size the record claims and the bytes there are. A record
    // with unit 1 gives its size in bytes, while one with a larger unit gives a number of entries,
    // such as 3 markers.
    Qorv::BoundedSerialData bounded(&stream, std::min<unsigned int>(sizeWord * unit, unsigned(bytes.size())));
    return load(bounded, sizeWord, asset);
}

TEST_F(SoundManagerTest, SoundRefsTakeTheSlotOfTheBankBeforeThemUnlessItFailed)
{
    using Handler = SoundRefHandler;
    // The number has more than 16 bits on purpose: the low 16 bits, 0x2345, are what the handler
    // keeps.
    const std::vector<uint8_t> ref = Qorv::Tools::SoundRecords::SoundRef(0x12345);
    struct Case
    {
        const char* name;
        const char* bank; // null: no bank record before it
        uint16_t slot;
    } cases[] = {{"no bank yet", nullptr, Handler::kNoBank},
                 {"a loaded bank", "Demo", 1},
                 {"a failed load", "Nope", Handler::kNoBank}};
    SM::Init(0);
    // The fixture's bank is unloaded so that the first row really has no bank before it.
    SM::Reset(true);
    for (const Case& c : cases)
    {
        if (c.bank)
        {
            void* none = nullptr;
            const std::vector<uint8_t> record =
                Qorv::Tools::BankWriter::SoundBankRecord(c.bank, 0, QorvTest::TestBankTable());
            ASSERT_TRUE(Read(none, unsigned(record.size()), record, SoundBankHandler::HandleAssetFn)) << c.name;
            // A bank record yields no asset of its own; the bank lives in a manager slot, and the
            // next sound reference picks that slot up.
            EXPECT_EQ(nullptr, none);
        }
        void* asset = nullptr;
        ASSERT_TRUE(Read(asset, 4, ref, Handler::HandleAssetFn)) << c.name;
        auto* info = static_cast<Handler::SoundRefInfo*>(asset);
        EXPECT_EQ(0x2345, info->muSampleIndex) << c.name;
        // The third row follows a successful load into slot 1, so getting kNoBank there shows that
        // a failed load replaces the remembered slot and does not leave the old one in use.
        EXPECT_EQ(c.slot, info->muBankSlot) << c.name;
        Handler::DestroyAssetFn(asset);
        if (!c.bank)
        {
            // With slot 0 occupied, "Demo" lands in slot 1, which cannot be confused with a slot
            // number left at zero.
            ASSERT_EQ(0, QorvTest::LoadTestBank()); // slot 0 taken before "Demo" comes
        }
    }
}

TEST_F(SoundManagerTest, BankRecordsRejectNamesThatDoNotFitOrLeaveTheBankFolder)
{
    struct Case
    {
        std::string name;
        bool read;
    } cases[] = {
        {std::string(255, 'a'), true}, // fits (the bank itself is missing)
        {std::string(256, 'a'), false}, {"../Demo", false}, {"sub/Demo", false}, {"..", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        void* asset = nullptr;
        const std::vector<uint8_t> record = Qorv::Tools::BankWriter::SoundBankRecord(c.name, 0, {});
        // True means that the record was read, not that the bank was loaded: the 255-letter name
        // passes although no such bank exists.
        EXPECT_EQ(c.read, Read(asset, unsigned(record.size()), record, SoundBankHandler::HandleAssetFn))
            << c.name.size();
    }
    std::vector<uint8_t> shortTable = Qorv::Tools::BankWriter::SoundBankRecord("Demo", 0, QorvTest::TestBankTable());
    void* asset = nullptr;
    // The claimed size is 4 bytes short, so the bank table ends early and the record is refused
    // although its name is good.
    EXPECT_FALSE(Read(asset, unsigned(shortTable.size() - 4), shortTable, SoundBankHandler::HandleAssetFn));
}

TEST_F(SoundManagerTest, MarkerRecordsCountMarkersAndTheChunkReaderBoundsThem)
{
    // The third marker's first value does not fit 16 bits: 0x10002 is kept as 2. The second value
    // becomes the down index and the third the position.
    const std::vector<Qorv::Tools::SAudioMarker> markers = {{1, 0, 100}, {2, 0, 200}, {0x10002, 1, 300}};
    void* asset = nullptr;
    // For markers the size word is a count, so the reader is bounded at 3 times the marker size.
    ASSERT_TRUE(Read(asset, 3, Qorv::Tools::SoundRecords::AudioMarkers(markers), AudioMarkerHandler::HandleAssetFn,
                     AudioMarkerHandler::kMarkerSize));
    auto* table = static_cast<AudioMarkerHandler*>(asset);
    ASSERT_EQ(3u, table->muCount);
    EXPECT_EQ(300u, table->mpPositions[2]);
    EXPECT_EQ(2u, table->mpUpIndices[2]); // stored as 16 bits
    EXPECT_EQ(1u, table->mpDownIndices[2]);
    AudioMarkerHandler::DestroyAssetFn(asset);
    ASSERT_TRUE(Read(asset, 0, {}, AudioMarkerHandler::HandleAssetFn));
    // An empty record still makes a table, which has to be destroyed like the others.
    EXPECT_EQ(0u, static_cast<AudioMarkerHandler*>(asset)->muCount);
    AudioMarkerHandler::DestroyAssetFn(asset);
    // More markers than the payload holds: the record fails.
    EXPECT_FALSE(Read(asset, 4, Qorv::Tools::SoundRecords::AudioMarkers(markers), AudioMarkerHandler::HandleAssetFn,
                      AudioMarkerHandler::kMarkerSize));
    // A failed read leaves the asset null, so the caller has nothing to destroy.
    EXPECT_EQ(nullptr, asset);
}

// ---- listeners ----

TEST_F(SoundManagerTest, ListenersTakeVelocityFromShortMovesOnlyAndSkipTheTickAfterATeleport)
{
    CListener* listener = SM::GetListener(0);
    ASSERT_NE(nullptr, listener);
    Qorv::Sound::Listener* ear = listener->GetEngineListener();
    ASSERT_NE(nullptr, ear);
    EXPECT_EQ(7, listener->GetRigidBodyOwnerType());
    const float dt = 0.5f;
    SM::UpdateListenerPos(0, Vector3(4, 0, 0));
    SM::PerTickUpdate(dt);
    // 4 units in 0.5 s give 8. The engine listener changes at the tick, while UpdateListenerPos
    // just supplies the new place.
    EXPECT_EQ(Vector3(8, 0, 0), ear->mVelocity);
    EXPECT_EQ(Vector3(4, 0, 0), ear->mPosition);
    SM::UpdateListenerPos(0, Vector3(10, 0, 0)); // 6 units: a jump
    SM::PerTickUpdate(dt);
    // The engine gets no velocity for the 6-unit jump, while the listener itself still holds 6 /
    // 0.5 = 12, so the two values may differ.
    EXPECT_EQ(Vector3(0, 0, 0), ear->mVelocity);
    EXPECT_EQ(Vector3(12, 0, 0), listener->GetVelocity());

    SM::TeleportListener(0, Vector3(20, 0, 0), Vector3(1, 0, 0));
    // A teleport writes the position and velocity through to the engine listener at once, without
    // waiting for a tick.
    EXPECT_EQ(Vector3(20, 0, 0), ear->mPosition);
    SM::UpdateListenerPos(0, Vector3(21, 0, 0));
    // The tick after a teleport writes nothing, so the engine listener keeps the teleported place
    // although x = 21 has already been supplied.
    SM::PerTickUpdate(dt); // skipped
    EXPECT_EQ(Vector3(1, 0, 0), ear->mVelocity);
    EXPECT_EQ(Vector3(20, 0, 0), ear->mPosition);
    // With a time of zero the displacement is not divided: 21 - 20 gives a velocity of 1.
    SM::PerTickUpdate(0.0f); // from the teleported place, raw displacement
    EXPECT_EQ(Vector3(1, 0, 0), listener->GetVelocity());
    EXPECT_EQ(Vector3(21, 0, 0), ear->mPosition);

    SM::UpdateListenerForward(0, Vector3(0, 0, 1));
    EXPECT_EQ(Vector3(0, 0, 1), ear->mForward);
    SM::ActivateListener(0);
    EXPECT_TRUE(ear->IsActive());
    // The listener is fetched anew after this, because the engine listener held in ear has been
    // given up.
    SM::Reset(false); // engine listeners are taken again, inactive
    EXPECT_FALSE(SM::GetListener(0)->GetEngineListener()->IsActive());
}

TEST_F(SoundManagerTest, AListenerWithoutAnEngineListenerSkipsItsWrites)
{
    CListener extra; // both engine listeners are taken by the manager's two
    // Initialize reports the shortage, and each call below has to cope with a null engine listener
    // and skip its write.
    EXPECT_FALSE(extra.Initialize());
    extra.SetPos(Vector3(1, 0, 0));
    extra.Update(0.1f);
    extra.Teleport(Vector3(2, 0, 0), Vector3(0, 0, 0));
    extra.SetListenerForward(Vector3(0, 0, 1));
    extra.Activate();
    EXPECT_EQ(nullptr, extra.GetEngineListener());
}

} // namespace
