// Placed sound objects over the real engine with the demo bank loaded:
// effect zones, ambient and composite sounds, balance and locks.
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/system/Agent.h"
#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/EventSFX.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CCompositeSound.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/CDSPTriggerZone.h"
#include "framework/sound/CListener.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundBalanceParams.h"
#include "framework/sound/CSoundLock.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using SM = SoundManager;

// The owner type is chosen per instance, so the same struct serves as a listener and as a plain
// prop in the zone tests.
struct Body : CRigidBodyOwner
{
    explicit Body(int type) : miType(type) {}
    int GetRigidBodyOwnerType() const override { return miType; }
    int miType;
};

// The tally is kept in the caller's int, so a test can still read it once the agent has run. That
// int has to outlive the agent.
struct SoundObjectAgent : Qorv::Agent
{
    explicit SoundObjectAgent(int& runs) : mRuns(runs) {}
    void Do(void*) override { ++mRuns; }
    int& mRuns;
};

// Opens the link step to the tests, which read 0 as success and anything else as a refused zone.
struct Zone : CDSPTriggerZone
{
    uint32_t Link() { return _onLink(); }
};

class SoundObjectsTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SM::SetForcedQuiet(false);
        // Slot 0 is asserted rather than mere success, because Single() leaves the slot argument
        // of MakeSingleArchetype at its default of 0. With the bank in any other slot the
        // archetypes would refer to the wrong one.
        ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
    }
    void TearDown() override
    {
        // A test may leave forced quiet on, or stop early at a failed ASSERT, so it is lifted here
        // before the manager is initialised again.
        SM::SetForcedQuiet(false);
        SM::Init(0);
        // The manager is reset while the archetypes still exist, since sounds left over from a
        // test refer back to their archetype. Clearing mArchetypes first would leave those
        // references dangling.
        SM::Reset(true);
        mArchetypes.clear();
        CSoundArchetype::sShared = {};
        ObjectModelTest::TearDown();
    }
    // The fixture owns the archetype, and the raw pointer stays valid until TearDown: growth of
    // the vector moves the unique_ptrs, not what they point to. Tests also use mArchetypes.back()
    // for the archetype made last, so the order of calls matters there.
    CSoundSingleArchetype* Single(int type, uint16_t sample = 0)
    {
        mArchetypes.emplace_back(QorvTest::MakeSingleArchetype("S", SM::kCategorySFX, type, sample));
        return mArchetypes.back().get();
    }
    CSoundSingleArchetype* Blip() { return Single(CSoundArchetype::kSoundTypeFireAndForget, 0); }
    CSoundSingleArchetype* Hum() { return Single(CSoundArchetype::kSoundTypeLooping, 1); }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundSingleArchetype>> mArchetypes;
};

// ---- property lists

TEST_F(SoundObjectsTest, PlacedSoundObjectsReadTheirPropertiesIntoTheirFields)
{
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::PropertyListRegistrar::Init();
    CAmbientSound ambient;
    CCompositeSoundArchetype composite;
    CSoundBalanceParams balance;
    // Each row ties a property label to the object it is applied to and to the one field that must
    // change, so a label bound to a neighbouring field or array element is caught.
    const struct
    {
        const char* mClass;
        const char* mLabel;
        void* mpObject;
        const float* mpField;
    } cases[] = {
        {"CAmbientSound", "Random Interval Min. Time", &ambient, &ambient.mfMinTime},
        {"CAmbientSound", "Random Interval Time Range", &ambient, &ambient.mfTimeRange},
        {"CCompositeSoundArchetype", "Life Time(sec)", &composite, &composite.mfLifeTime},
        {"CCompositeSoundArchetype", "Sound 0 Start Time Low(sec)", &composite, &composite.mafStartLow[0]},
        {"CCompositeSoundArchetype", "Sound 9 Start Time Low(sec)", &composite, &composite.mafStartLow[9]},
        {"CCompositeSoundArchetype", "Sound 3 Start Time High(sec)", &composite, &composite.mafStartHigh[3]},
        {"CSoundBalanceParams", "Master Volume", &balance, &balance.mfMasterVolume},
        {"CSoundBalanceParams", "GUI Sound Volume", &balance, &balance.mafPeak[0]},
        {"CSoundBalanceParams", "Music Volume", &balance, &balance.mafPeak[2]},
        {"CSoundBalanceParams", "Conversation Volume", &balance, &balance.mafPeak[5]},
        {"CSoundBalanceParams", "Movie Volume", &balance, &balance.mfMovieVolume},
        {"CSoundBalanceParams", "Speed of Sound", &balance, &balance.mfSpeedOfSound},
    };
    // The value grows by 1 before each use, so the first row writes 2.25 and the twelfth 13.25. No
    // two rows share a value, and quarters survive the trip through text exactly.
    float value = 1.25f;
    for (const auto& c : cases)
    {
        Qorv::PropertyList* list = QorvTest::RegisteredPropertyList(c.mClass);
        ASSERT_NE(nullptr, list) << c.mClass;
        Qorv::Property* property = list->FindProperty(c.mLabel);
        ASSERT_NE(nullptr, property) << c.mLabel;
        value += 1.0f;
        property->FromString(c.mpObject, std::to_string(value).c_str());
        EXPECT_FLOAT_EQ(value, *c.mpField) << c.mLabel;
    }
    // These properties refer to other objects instead of holding a float, so only their
    // registration is checked, at both ends of the composite's ten parts.
    for (const char* label : {"Sound Archetype 0", "Sound Archetype 9"})
        EXPECT_NE(nullptr, QorvTest::RegisteredPropertyList("CCompositeSoundArchetype")->FindProperty(label)) << label;
    EXPECT_NE(nullptr, QorvTest::RegisteredPropertyList("CAmbientSoundArchetype")->FindProperty("CSound Archetype"));
    EXPECT_NE(nullptr, QorvTest::RegisteredPropertyList("CDSPTriggerZone")->FindProperty("DSP Effect"));
}

// ---- effect zones

struct ZoneFixture
{
    // Zones a and c share effect x, which lets a test bring the same effect in from two owners.
    // The types and all four fade times differ, so the device state tells which effect, and which
    // of its fades, was applied.
    ZoneFixture()
    {
        x.mSettings.muType = 1;
        x.mSettings.mfFadeIn = 0.25f;
        x.mSettings.mfFadeOut = 2.0f;
        y.mSettings.muType = 6;
        y.mSettings.mfFadeIn = 0.75f;
        y.mSettings.mfFadeOut = 3.0f;
        a.mpEffect = &x;
        b.mpEffect = &y;
        c.mpEffect = &x;
    }
    // Members are destroyed in reverse order, so declaring the effects first keeps them alive
    // until the zones that point to them are gone.
    CDSPEffectParams x, y;
    Zone a, b, c;
    Body listener{kRigidBodyOwnerListener};
    Body listener2{kRigidBodyOwnerListener};
    Body crate{kRigidBodyOwnerProp};
};

TEST_F(SoundObjectsTest, ZonesSwitchTheirEffectsForListenersOnly)
{
    ZoneFixture f;
    EXPECT_EQ(8, f.a.GetRigidBodyOwnerType());
    EXPECT_EQ(0u, f.a.GetDefaultCollisionLayer());

    f.a.BodyEnter(&f.crate); // no listener: nothing
    EXPECT_EQ(nullptr, SM::GetDSPEffectInForce());

    f.a.BodyEnter(&f.listener);
    // The zone entered last wins: y covers x while the listener is in both. Leaving b uncovers x,
    // which is sent to the device again with its own fade-in of 0.25.
    f.b.BodyEnter(&f.listener);
    EXPECT_EQ(&f.y, SM::GetDSPEffectInForce());
    f.b.BodyLeave(&f.listener);
    EXPECT_EQ(&f.x, SM::GetDSPEffectInForce());
    EXPECT_EQ(1u, SM::GetDeviceEffect().muType);
    EXPECT_FLOAT_EQ(0.25f, SM::GetDeviceEffect().mfFadeTime);
    f.a.BodyLeave(&f.crate);
    EXPECT_EQ(&f.x, SM::GetDSPEffectInForce());
    // With no effect left the device goes to type 0, and the fade time is then the fade-out of the
    // effect being left, here 2.0 from x. The crate's leave just before must not have triggered
    // this.
    f.a.BodyLeave(&f.listener);
    EXPECT_EQ(nullptr, SM::GetDSPEffectInForce());
    EXPECT_EQ(0u, SM::GetDeviceEffect().muType);
    EXPECT_FLOAT_EQ(2.0f, SM::GetDeviceEffect().mfFadeTime);
}

TEST_F(SoundObjectsTest, TwoListenersInOneZoneAndAThirdNestedZone)
{
    ZoneFixture f;
    f.a.BodyEnter(&f.listener);
    f.a.BodyEnter(&f.listener2);
    // Taken after both listeners are in, so the comparison below covers the leave alone. One
    // listener is still inside a, which is why x has to stay in force.
    const unsigned int changes = SM::GetDeviceEffect().muChanges;
    f.a.BodyLeave(&f.listener2); // the same tuple comes back: the device is not told
    EXPECT_EQ(changes, SM::GetDeviceEffect().muChanges);
    EXPECT_EQ(&f.x, SM::GetDSPEffectInForce());

    // a, b, then c (x again, another owner): a's tuple is forgotten.
    f.b.BodyEnter(&f.listener);
    f.c.BodyEnter(&f.listener);
    EXPECT_EQ(2u, SM::GetDSPEffectStackDepth());
    f.c.BodyLeave(&f.listener);
    EXPECT_EQ(&f.y, SM::GetDSPEffectInForce());
    f.b.BodyLeave(&f.listener);
    EXPECT_EQ(&f.x, SM::GetDSPEffectInForce());
    f.a.BodyLeave(&f.listener);
    EXPECT_EQ(nullptr, SM::GetDSPEffectInForce());
}

TEST_F(SoundObjectsTest, AZoneWithoutAnEffectOrWithAnotherObjectFailsItsLink)
{
    Zone none;
    EXPECT_NE(0u, none.Link());
    Zone wrong;
    CSoundLock notAnEffect;
    // Plants an object of another class where an effect is expected, as a bad reference in level
    // data could. Going through CGameObject* first gives the address of the common base, through
    // which the link step can tell the real class. It must also null the pointer, so that nothing
    // later uses the lock as an effect.
    wrong.mpEffect = reinterpret_cast<CDSPEffectParams*>(static_cast<CGameObject*>(&notAnEffect));
    EXPECT_NE(0u, wrong.Link());
    EXPECT_EQ(nullptr, wrong.mpEffect);
    Zone good;
    CDSPEffectParams x;
    good.mpEffect = &x;
    EXPECT_EQ(0u, good.Link());
}

// ---- ambient sounds

// The times at which an ambient sound played a fire-and-forget instance.
std::vector<float> playTimes(CAmbientSound& ambient, float seconds, float dt)
{
    std::vector<float> times;
    // A change in the manager's count is taken as a play. This works because only the ambient
    // sound is updated in the loop, not the manager, so finished instances are not removed and the
    // count just grows. The times are accurate to one step of dt.
    unsigned int seen = SM::GetFireAndForgetCount();
    for (float t = dt; t <= seconds; t += dt)
    {
        ambient.PreCollideUpdate(dt);
        if (SM::GetFireAndForgetCount() != seen)
            times.push_back(t);
        seen = SM::GetFireAndForgetCount();
    }
    return times;
}

TEST_F(SoundObjectsTest, AmbientFireAndForgetReplaysEveryMinimumPlusRandomPart)
{
    CAmbientSound ambient({1.0f, 2.0f, 3.0f}, Blip(), 2.0f, 3.0f);
    ambient.Enable();
    EXPECT_EQ(nullptr, ambient.GetPersistentSound());
    const std::vector<float> times = playTimes(ambient, 40.0f, 0.05f);
    // The longest wait is 2 + 3 = 5 s, or about 5.05 s once rounded up to a step, so 40 s has room
    // for at least 7 plays.
    ASSERT_GE(times.size(), 7u); // every instance is new, even while the previous still sounds
    float previous = 0.0f;
    bool varied = false;
    for (float t : times)
    {
        // Waits lie between the minimum, 2, and minimum plus range, 5. The slack of 0.06 covers
        // one step of 0.05 and float rounding in the summed time.
        EXPECT_GE(t - previous, 2.0f - 0.06f);
        EXPECT_LE(t - previous, 5.0f + 0.06f);
        // As the clock starts at 0, times[0] is also the length of the first wait. Later waits are
        // compared with it, and the first play is skipped because it would be compared with
        // itself.
        if (previous > 0.0f && std::abs((t - previous) - (times[0])) > 0.1f)
            varied = true;
        previous = t;
    }
    EXPECT_TRUE(varied);
    EXPECT_EQ(times.size(), SM::GetFireAndForgetCount());
    ambient.ForcePlay();
    // A step of zero length does not advance the timer, so the extra instance can come only from
    // the forced play, which waits for an update to take effect.
    ambient.PreCollideUpdate(0.0f);
    EXPECT_EQ(times.size() + 1, SM::GetFireAndForgetCount());
}

TEST_F(SoundObjectsTest, AmbientLoopPlaysWhileEnabledAndIgnoresForcePlay)
{
    CAmbientSound ambient(Hum(), 2.0f, 3.0f);
    ambient.Enable();
    CSound* sound = ambient.GetPersistentSound();
    ASSERT_NE(nullptr, sound);
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus(); // started at once
    EXPECT_TRUE(status == Qorv::Sound::kEventReady || status == Qorv::Sound::kEventPlaying) << status;
    EXPECT_EQ(0u, ambient.GetAmbientFlags());
    const unsigned int instances = mArchetypes.back()->GetInstanceCount();
    ambient.ForcePlay();
    // Ten steps of 0.5 make 5 s, the longest wait these settings allow, so a replay by the timer
    // would show up here as well as one by ForcePlay.
    for (int i = 0; i < 10; ++i)
        ambient.PreCollideUpdate(0.5f);
    EXPECT_EQ(sound, ambient.GetPersistentSound());
    EXPECT_EQ(instances, mArchetypes.back()->GetInstanceCount());
    EXPECT_EQ(0u, SM::GetFireAndForgetCount());

    // A teleport is a jump and not a movement: the sound takes the new position with zero
    // velocity.
    ambient.Teleport({5.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(5.0f, sound->GetPosition().x);
    EXPECT_FLOAT_EQ(0.0f, sound->GetVelocity().x);
    // A motion controller moves the playing sound with a velocity over the last frame.
    const float lastFrame = GameState::GetLastFrameTime();
    // The frame time is the divisor of the velocity: moving from 5 to 6 in 0.5 gives (6 - 5) / 0.5
    // = 2. It is global state, so the old value is put back straight after the move.
    GameState::SetLastFrameTime(0.5f);
    ambient.SetControlPos({6.0f, 0.0f, 0.0f});
    GameState::SetLastFrameTime(lastFrame);
    EXPECT_FLOAT_EQ(6.0f, sound->GetPosition().x);
    EXPECT_FLOAT_EQ(2.0f, sound->GetVelocity().x);
    // Disabling destroys the persistent sound, as the instance count of 0 shows, so the local
    // pointer must not be used from here on.
    ambient.Disable();
    EXPECT_EQ(nullptr, ambient.GetPersistentSound());
    EXPECT_EQ(0u, mArchetypes.back()->GetInstanceCount());
}

TEST_F(SoundObjectsTest, AmbientWithoutArchetypeFailsItsLinkAndStaysSilent)
{
    struct Probe : CAmbientSound
    {
        uint32_t Link() { return _onLink(); }
    } ambient;
    EXPECT_NE(0u, ambient.Link());
    // The failed link does not stop the object from being enabled and updated, so both have to
    // cope with the null archetype.
    ambient.Enable();
    ambient.PreCollideUpdate(10.0f);
    EXPECT_EQ(0u, SM::GetFireAndForgetCount());
}

// ---- composite sounds

TEST_F(SoundObjectsTest, CompositePartsStartAtTheirTimesAndEndAfterTheLastPart)
{
    CCompositeSoundArchetype archetype;
    archetype.mfLifeTime = 1.0f;
    const float starts[3] = {0.0f, 0.5f, 2.0f};
    for (int n = 0; n < 3; ++n)
    {
        archetype.mapParts[n] = Blip();
        archetype.mafStartLow[n] = starts[n];
    }
    // Part 3 stays empty, so the composite has to step over a gap. The loop's archetype is made
    // last on purpose: mArchetypes.back() refers to it at the end.
    archetype.mapParts[4] = Hum();
    archetype.mafStartLow[4] = 0.5f;

    std::unique_ptr<CBaseSound> base(archetype.CreateBaseSound());
    auto* composite = static_cast<CCompositeSound*>(base.get());
    ASSERT_TRUE(composite->Play());
    CSound* loop = composite->GetPartSound(4);
    ASSERT_NE(nullptr, loop);
    // Play creates the loop's sound at once, but it starts only when its time of 0.5 is reached.
    EXPECT_FALSE(loop->IsStarted());

    // Part n has played after update k (dt 0.25) exactly when its start time <= 0.25 k.
    int ended = -1;
    // Part 2 plays at update 8, 8 * 0.25 = 2, and the end follows at update 9, although the life
    // time is just 1. The cap of 12 stops the loop if the composite never ends. Steps of 0.25 add
    // up exactly in floating point, so the start times can be compared without slack.
    for (int k = 1; k <= 12 && ended < 0; ++k)
    {
        composite->PostCollideUpdate(0.25f);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(starts[n] <= 0.25f * k, composite->HasPlayed(n)) << "part " << n << " update " << k;
        if (!composite->IsEnabled())
            ended = k;
    }
    EXPECT_EQ(9, ended); // 2 s, then one update more
    EXPECT_EQ(3u, SM::GetFireAndForgetCount());
    EXPECT_EQ(nullptr, composite->GetPartSound(4)); // the loop was stopped and destroyed
    EXPECT_EQ(0u, mArchetypes.back()->GetInstanceCount());
}

TEST_F(SoundObjectsTest, CompositeWithoutPartsEndsAtItsLifeTimeAndStaysQuietWhenSoundIsOff)
{
    CCompositeSoundArchetype archetype;
    archetype.mfLifeTime = 1.0f;
    std::unique_ptr<CBaseSound> base(archetype.CreateBaseSound());
    auto* composite = static_cast<CCompositeSound*>(base.get());
    composite->Play();
    composite->PostCollideUpdate(0.5f);
    EXPECT_TRUE(composite->IsEnabled());
    // Two steps of 0.5 reach the life time of 1 exactly, and reaching it is enough to end.
    composite->PostCollideUpdate(0.5f);
    EXPECT_FALSE(composite->IsEnabled());

    // The forced quiet is set before Init, which then brings the manager up without sound. The 5 s
    // update is five times the life time, so staying enabled is not a matter of timing.
    SM::SetForcedQuiet(true);
    SM::Init(0);
    composite->Play();
    composite->PostCollideUpdate(5.0f);
    EXPECT_TRUE(composite->IsEnabled()); // a quiet composite never ends by itself
    composite->Disable();
}

// ---- balance and locks

TEST_F(SoundObjectsTest, BalanceSetsTheMixAndTheSpeedOfSound)
{
    CSoundBalanceParams balance;
    EXPECT_EQ(&balance, CSoundBalanceParams::spInstance);
    balance.mafPeak[SM::kCategoryMusic] = 0.5f;
    balance.mfMasterVolume = 0.8f;
    balance.mfSpeedOfSound = 500.0f;
    ASSERT_EQ(0u, balance.Init());
    // The category volume is the product of its own level and the master: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(0.4f, SM::GetCategory(SM::kCategoryMusic)->mfVolume, 1e-6f);
    ASSERT_NE(nullptr, Qorv::Sound::DeviceMgr::mpDevice);
    EXPECT_FLOAT_EQ(500.0f, Qorv::Sound::DeviceMgr::mpDevice->mfSpeedOfSound);
    // The master volume and the device outlive the manager's Init: put them back.
    SM::SetMasterVolume(1.0f);
    Qorv::Sound::DeviceMgr::mpDevice->mfSpeedOfSound = Qorv::Sound::Device::kDefaultSpeedOfSound;
}

TEST_F(SoundObjectsTest, ALockKeepsOneSoundOfItsGroup)
{
    // The lock dies at the end of the test while the archetypes live on in the fixture, so its
    // destructor has to detach them.
    CSoundLock lock;
    CSoundSingleArchetype* first = Blip();
    CSoundSingleArchetype* second = Blip();
    CSoundLock notAnArchetype;
    lock.Attach(first);
    lock.Attach(second);
    lock.Attach(&notAnArchetype); // ignored
    EXPECT_EQ(&lock, first->mpLock);

    SM::PlayFireAndForget(first);
    ASSERT_EQ(1u, SM::GetFireAndForgetCount());
    // Both archetypes share the lock, so the newcomer takes it over. The instance count of 0 for
    // the first shows that its sound was destroyed and not just stopped.
    SM::PlayFireAndForget(second); // the first is destroyed at once
    ASSERT_EQ(1u, SM::GetFireAndForgetCount());
    EXPECT_EQ(second, SM::GetFireAndForget(0)->GetArchetype());
    EXPECT_EQ(0u, first->GetInstanceCount());
    EXPECT_EQ(SM::GetFireAndForget(0), lock.GetHolder());

    SM::DestroySound(lock.GetHolder());
    EXPECT_EQ(nullptr, lock.GetHolder());
    SM::PlayFireAndForget(first); // the lock was free: nothing is destroyed
    EXPECT_EQ(1u, SM::GetFireAndForgetCount());
}

TEST_F(SoundObjectsTest, ALockStopsAPersistentSoundAndLeavesItToItsOwner)
{
    CSoundLock lock;
    CSoundSingleArchetype* loop = Hum();
    lock.Attach(loop);
    CSound* mine = SM::CreatePersistent(loop);
    ASSERT_TRUE(mine->Play());
    int stops = 0;
    mine->SetCompletionAgent(new SoundObjectAgent(stops)); // run by Stop
    // Creating the second sound is enough to take the lock; it is never played. The first is
    // stopped, which runs its agent once, but unlike a fire-and-forget sound it is not destroyed,
    // because the test still holds the pointer.
    CSound* other = SM::CreatePersistent(loop);
    EXPECT_EQ(other, lock.GetHolder());
    EXPECT_EQ(1, stops);
    EXPECT_EQ(2u, loop->GetInstanceCount()); // still the owner's, still valid
    // The destroyed sound no longer holds the lock, so its end must not release the lock from
    // under the other one.
    SM::DestroySound(mine);
    EXPECT_EQ(other, lock.GetHolder());
    SM::DestroySound(other);
    EXPECT_EQ(nullptr, lock.GetHolder());
}

TEST_F(SoundObjectsTest, ALockDestroyedFirstLeavesItsArchetypesUnlocked)
{
    CSoundSingleArchetype* blip = Blip();
    {
        CSoundLock lock;
        lock.Attach(blip);
    }
    // A pointer left here would dangle, and the play that follows would reach a destroyed lock
    // through it.
    EXPECT_EQ(nullptr, blip->mpLock);
    SM::PlayFireAndForget(blip);
    EXPECT_EQ(1u, SM::GetFireAndForgetCount());
}

} // namespace
