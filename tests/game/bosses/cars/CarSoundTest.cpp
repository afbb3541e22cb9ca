// The car's surface sounds: the brake plays once each time the braking rises
// above its low threshold, the skid plays while the skidding lasts with its
// volume fading towards the curve's, both only above the required speed. A
// curve whose thresholds meet is a step, never a division by zero.
#include "engine/sound/Event.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Qorv::Vector3;

// A car whose surface sounds are driven by hand.
class SoundingCar : public CGameOidAICar
{
public:
    void Sound(float value, CSoundArchetype* archetype, CCarSound& sound, const CCarSoundParams& params)
    {
        _updateCarSounds(1.0f / 30.0f, value, archetype, sound, params);
    }
    static float Curve(float value, const CCarSoundParams& params) { return _carSoundCurve(value, params); }
};

class CarSoundTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpBrake.reset(QorvTest::MakeSingleArchetype("Brake", SoundManager::kCategorySFX,
                                                    CSoundArchetype::kSoundTypeFireAndForget));
        mpSkid.reset(QorvTest::MakeSingleArchetype("Skid", SoundManager::kCategorySFX,
                                                   CSoundArchetype::kSoundTypePersistent, 1));
        mpCar = std::make_unique<SoundingCar>();
        mpCar->SetVelocity(Vector3(0.0f, 0.0f, 5.0f)); // 25 m²/s²
    }
    void TearDown() override
    {
        mpCar.reset();
        CGameObject::PurgeDeadObjects();
        SoundManager::Init(0);
        SoundManager::Reset(true); // the played sounds go before their archetypes
        mpBrake.reset();
        mpSkid.reset();
        CSoundArchetype::sShared = {};
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    unsigned int Played(unsigned int since) const
    {
        unsigned int n = 0;
        for (unsigned int i = since; i < SoundManager::GetFireAndForgetCount(); ++i)
            n += SoundManager::GetFireAndForget(i)->GetArchetype() == mpBrake.get() ? 1 : 0;
        return n;
    }

    DiscScratch mDisc;
    std::unique_ptr<CSoundSingleArchetype> mpBrake;
    std::unique_ptr<CSoundSingleArchetype> mpSkid;
    std::unique_ptr<SoundingCar> mpCar;
};

CCarSoundParams Curve(float required, float low, float high, bool oneShot)
{
    CCarSoundParams params;
    params.mfRequiredSpeed = required;
    params.mfLowThreshold = low;
    params.mfHighThreshold = high;
    params.mfLowVolumeScale = 0.2f;
    params.mfHighVolumeScale = 1.0f;
    params.mfVolumeDamping = 0.5f;
    params.mbOneShot = oneShot;
    return params;
}

TEST_F(CarSoundTest, TheCurveRunsBetweenTheThresholdsAndIsAStepWhereTheyMeet)
{
    struct SCase
    {
        float low, high, value, t;
    };
    const SCase cases[] = {
        {1, 3, 0, 0},   {1, 3, 2, 0.5f}, {1, 3, 9, 1},
        {2, 2, 2, 0},   {2, 2, 2.01f, 1}, // meeting thresholds: a step above the low
        {3, 1, 2.5f, 0}, {3, 1, 4, 1},    // a high below the low too
    };
    for (const SCase& c : cases)
    {
        const float t = SoundingCar::Curve(c.value, Curve(0, c.low, c.high, false));
        EXPECT_FALSE(std::isnan(t));
        EXPECT_FLOAT_EQ(c.t, t) << c.low << ".." << c.high << " at " << c.value;
    }
}

// Held above the low threshold the brake plays once; it is re-armed only once
// the value is back at the threshold or below. Too slow a car plays nothing
// and stays armed.
TEST_F(CarSoundTest, TheBrakePlaysOnceUntilTheBrakingFallsBackToItsLowThreshold)
{
    const CCarSoundParams params = Curve(4.0f, 1.0f, 1.0f, true);
    CCarSound brake;
    const unsigned int start = SoundManager::GetFireAndForgetCount();
    const float values[] = {2.0f, 3.0f, 2.0f, 1.5f};
    for (float value : values)
        mpCar->Sound(value, mpBrake.get(), brake, params);
    EXPECT_EQ(1u, Played(start)) << "one shot while held";
    mpCar->Sound(1.0f, mpBrake.get(), brake, params);
    EXPECT_FALSE(brake.mbOneShotPlayed) << "re-armed at the threshold";
    mpCar->Sound(2.0f, mpBrake.get(), brake, params);
    EXPECT_EQ(2u, Played(start));
    EXPECT_EQ(1.0f, SoundManager::GetFireAndForget(SoundManager::GetFireAndForgetCount() - 1)->GetVolumeScale())
        << "a step curve plays at the high volume";

    mpCar->Sound(0.0f, mpBrake.get(), brake, params);
    mpCar->SetVelocity(Vector3(0.0f, 0.0f, 1.0f)); // 1 m²/s², below the required 4
    mpCar->Sound(2.0f, mpBrake.get(), brake, params);
    EXPECT_EQ(2u, Played(start));
    EXPECT_FALSE(brake.mbOneShotPlayed);
}

// The skid starts above its low threshold and required speed, fades towards
// the curve's volume by the damping, and is let go below the low threshold;
// a surface without a skid sound plays nothing.
TEST_F(CarSoundTest, TheSkidFadesTowardsItsCurveWhileItLastsAndStopsBelowTheLow)
{
    const CCarSoundParams params = Curve(4.0f, 1.0f, 3.0f, false);
    CCarSound skid;
    mpCar->Sound(0.5f, mpSkid.get(), skid, params);
    EXPECT_FALSE(skid.mbPlaying);
    mpCar->Sound(3.0f, mpSkid.get(), skid, params);
    ASSERT_TRUE(skid.mbPlaying);
    ASSERT_NE(nullptr, skid.mpSound);
    EXPECT_FLOAT_EQ(1.0f, skid.mfTargetVolume);
    EXPECT_FLOAT_EQ(0.5f, skid.mfVolume) << "half way from silence";
    mpCar->Sound(2.0f, mpSkid.get(), skid, params);
    EXPECT_FLOAT_EQ(0.6f, skid.mfTargetVolume);
    EXPECT_FLOAT_EQ(0.55f, skid.mfVolume);
    EXPECT_FLOAT_EQ(0.55f, skid.mpSound->GetVolumeScale());
    mpCar->Sound(1.0f, mpSkid.get(), skid, params);
    EXPECT_TRUE(skid.mbPlaying) << "at the threshold it goes on";
    mpCar->Sound(0.5f, mpSkid.get(), skid, params);
    EXPECT_FALSE(skid.mbPlaying);
    EXPECT_EQ(nullptr, skid.mpSound);

    CCarSound bare;
    mpCar->Sound(3.0f, nullptr, bare, params);
    EXPECT_FALSE(bare.mbPlaying);
    EXPECT_EQ(nullptr, bare.mpSound);
}

// The siren starts with the first fast drive and, once a drop-off, death or
// shrink has stopped it, never sounds again in that car's life.
TEST_F(CarSoundTest, TheSirenStartsOnceAndNeverAgainOnceStopped)
{
    class Dropoff : public CParamBlockAICarDropoff
    {
    public:
        bool DropOff(CGameOidAICar*, int) override { return true; }
    };
    enum EStop
    {
        kByDropoff,
        kByDeath,
        kByShrink,
    };
    const EStop stops[] = {kByDropoff, kByDeath, kByShrink};
    std::unique_ptr<CSoundSingleArchetype> siren(
        QorvTest::MakeSingleArchetype("Siren", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1));
    // Sounding once the sound manager has run, audible or not.
    const auto sounding = [](const CSound* sound) {
        SoundManager::Update(0.0f);
        const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
        return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
    };
    for (EStop stop : stops)
    {
        SCOPED_TRACE(stop);
        CParamBlockAICar block;
        CParamBlockCarSounds sounds;
        sounds.mpSirenSound = siren.get();
        Dropoff dropoff;
        SoundingCar car;
        car.SetName("Cruiser");
        car.SetAIParameterBlock(&block);
        car.SetAISoundsParamBlock(&sounds);
        car.SetCarDropoffParameterBlock(&dropoff);
        car.Enable();
        CSound* sound = car.GetSirenSound();
        ASSERT_NE(nullptr, sound);
        car.AIDesireDrive(1.0f, 0.0f);
        car.PreCollideUpdate(1.0f / 30.0f);
        EXPECT_FALSE(car.IsSirenStarted()) << "a slow drive keeps it off";
        car.AIDesireDriveFast(1.0f, 0.0f);
        car.PreCollideUpdate(1.0f / 30.0f);
        EXPECT_TRUE(car.IsSirenStarted());
        EXPECT_TRUE(sounding(sound));
        if (stop == kByDropoff)
            car.AIDesireSpawnPassengers();
        else if (stop == kByDeath)
            car.Kill();
        else
            car.Shrink(0);
        EXPECT_FALSE(sounding(sound));
        car.AIDesireDriveFast(1.0f, 0.0f);
        car.PreCollideUpdate(1.0f / 30.0f);
        EXPECT_FALSE(sounding(sound));
        car.Disable();
    }
}

// A siren made while its level loaded loses its event to the sound reset
// that ends the load: its first fast drive makes it afresh and it sounds.
TEST_F(CarSoundTest, ASirenWhoseEventTheLoadReleasedIsMadeAfreshAndSounds)
{
    std::unique_ptr<CSoundSingleArchetype> siren(
        QorvTest::MakeSingleArchetype("Siren", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1));
    CParamBlockAICar block;
    CParamBlockCarSounds sounds;
    sounds.mpSirenSound = siren.get();
    SoundingCar car;
    car.SetName("Cruiser");
    car.SetAIParameterBlock(&block);
    car.SetAISoundsParamBlock(&sounds);
    ASSERT_NE(nullptr, car.GetSirenSound());
    SoundManager::Reset(false);
    car.Enable();
    car.AIDesireDriveFast(1.0f, 0.0f);
    car.PreCollideUpdate(1.0f / 30.0f);
    EXPECT_TRUE(car.IsSirenStarted());
    ASSERT_NE(nullptr, car.GetSirenSound());
    SoundManager::Update(0.0f);
    const Qorv::Sound::EEventStatus status = car.GetSirenSound()->GetEventStatus();
    EXPECT_TRUE(status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted) << status;
    car.Disable();
}

} // namespace
