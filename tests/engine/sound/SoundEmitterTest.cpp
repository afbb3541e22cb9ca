// Emitters: falloff, pan and Doppler from one or two listeners, and the upkeep
// of their event lists.
#include "engine/sound/Device.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/Event.h"
#include "engine/sound/Listener.h"
#include "tests/engine/sound/SoundEngineTestSupport.h"

using namespace Qorv::Sound;
using namespace QorvTest;
using Qorv::Vector3;

namespace {

// Gives each test emitters that it can move and update by hand, without events or a device flush,
// so the time step and position of every update are known.
class SoundEmitterTest : public SoundEngineTest
{
protected:
    // An Active emitter with falloff 2 to 10.
    Emitter* NewEmitter(const Vector3& position)
    {
        Emitter* emitter = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
        emitter->mPosition = position;
        emitter->SetFalloff(2.0f, 10.0f);
        // No event is playing here to make the emitter active, so the status is set directly.
        emitter->SetStatus(kEmitterActive);
        return emitter;
    }
};

TEST_F(SoundEmitterTest, OneListenerGivesFalloffGainAndPan)
{
    struct Case
    {
        Vector3 mPosition;
        float mfMinVolume;
        bool mbAudible;
        float mfVolume;
        float mfPan;
    };
    // With falloff 2 to 10 the gain is 1 - (d * d - 4) / 96, where 96 is 100 - 4. At distance 5
    // that is 1 - 21/96, or 0.78125. At 9.5 it is about 0.10, below the minimum of 0.2, so the
    // minimum wins.
    const Case cases[] = {
        {Vector3(5.0f, 0.0f, 0.0f), 0.0f, true, 1.0f - 21.0f / 96.0f, -1.0f}, // to the right: pan -1
        {Vector3(-1.0f, 0.0f, 0.0f), 0.0f, true, 1.0f, 1.0f},                 // inside the start
        {Vector3(0.0f, 0.0f, 9.0f), 0.0f, true, 1.0f - 77.0f / 96.0f, 0.0f},  // straight ahead
        {Vector3(0.0f, 0.0f, 20.0f), 0.0f, false, 0.0f, 0.0f},                // out of range
        {Vector3(0.0f, 0.0f, 20.0f), 0.2f, true, 0.2f, 0.0f},                 // held at the minimum
        {Vector3(0.0f, 0.0f, 9.5f), 0.2f, true, 0.2f, 0.0f},                  // raised to the minimum
    };
    AddListener();
    for (const Case& c : cases)
    {
        Emitter* emitter = NewEmitter(c.mPosition);
        emitter->mfMinVolume = c.mfMinVolume;
        // A fresh emitter is used for each row, so no earlier distance or output carries over.
        emitter->Update(1.0f / 30.0f);
        SCOPED_TRACE(testing::Message() << "emitter at " << c.mPosition.x << ", " << c.mPosition.z << " min "
                                        << c.mfMinVolume);
        EXPECT_EQ(c.mbAudible, emitter->IsAudible());
        EXPECT_NEAR(c.mfVolume, emitter->GetOutputVolume(), 1e-6f);
        EXPECT_NEAR(c.mfPan, emitter->GetOutputPan(), 1e-6f);
    }
}

TEST_F(SoundEmitterTest, TheStereoSwapFlagKeepsTheSignOfThePan)
{
    AddListener();
    // The same position gives pan -1 while the flag is clear, as in the first row of the table
    // above.
    DeviceMgr::mpDevice->mbStereoSwap = 1;
    Emitter* emitter = NewEmitter(Vector3(5.0f, 0.0f, 0.0f));
    emitter->Update(0.0f);
    EXPECT_FLOAT_EQ(1.0f, emitter->GetOutputPan());
}

TEST_F(SoundEmitterTest, TwoListenersAverageOverTheSquareOfTheirNumberAndLeaveThePan)
{
    AddListener();
    AddListener(Vector3(0.0f, 0.0f, 6.0f));
    Emitter* emitter = NewEmitter(Vector3(0.0f, 0.0f, 3.0f)); // 9 from each
    // The squared distances add up to 18 and are divided by 4, the square of the count, giving
    // 4.5. Dividing by 2 would give 9 and a lower gain, 1 - 5/96.
    emitter->Update(0.0f);
    EXPECT_NEAR(1.0f - (18.0f / 4.0f - 4.0f) / 96.0f, emitter->GetOutputVolume(), 1e-6f);
    EXPECT_EQ(0.0f, emitter->GetOutputPan());

    // Only the listener in range counts.
    Emitter* near = NewEmitter(Vector3(5.0f, 0.0f, 13.0f)); // 74 from the second, 194 from the first
    // One listener is in range, so the divisor is 1 and the gain follows from 74 - 4 = 70. The pan
    // stays 0 although the emitter stands 5 units to the side.
    near->Update(0.0f);
    EXPECT_NEAR(1.0f - 70.0f / 96.0f, near->GetOutputVolume(), 1e-6f);
    EXPECT_EQ(0.0f, near->GetOutputPan());
}

TEST_F(SoundEmitterTest, DopplerRaisesApproachingPitchLowersRecedingAndIgnoresTheImpossible)
{
    AddListener();
    const float dt = 0.1f;
    Emitter* emitter = NewEmitter(Vector3(0.0f, 0.0f, 8.0f));
    emitter->mfBasePitch = 1.5f;

    // There is no earlier distance to compare with yet, so this update stores 8 and outputs the
    // base pitch.
    emitter->Update(dt); // the first update in range measures, it does not shift
    EXPECT_FLOAT_EQ(1.5f, emitter->GetOutputPitch());
    EXPECT_FLOAT_EQ(8.0f, emitter->GetLastDistance());

    // The distance falls by 2 in 0.1 seconds. The ratio 1 - 20/340 is about 0.94, which raises the
    // pitch from 1.5 to about 1.59.
    emitter->mPosition.z = 6.0f; // approaching at 20 units per second
    emitter->Update(dt);
    EXPECT_FLOAT_EQ(1.5f / (1.0f - 20.0f / 340.0f), emitter->GetOutputPitch());

    emitter->mPosition.z = 7.0f; // receding at 10
    emitter->Update(dt);
    EXPECT_FLOAT_EQ(1.5f / (1.0f + 10.0f / 340.0f), emitter->GetOutputPitch());

    // Below the threshold the output returns to the base pitch and does not keep the lowered one
    // from the step before.
    emitter->mPosition.z = 7.5f; // 5 per second: below the threshold
    emitter->Update(dt);
    EXPECT_FLOAT_EQ(1.5f, emitter->GetOutputPitch());

    // Approaching at 15 gives about 1.57, the value that the faster approach at 55 has to exceed.
    emitter->mPosition.z = 6.0f;
    emitter->Update(dt);
    const float pitch = emitter->GetOutputPitch();
    emitter->mPosition.z = 0.5f; // 55 per second: the ratio stays above 0.3
    emitter->Update(dt);
    EXPECT_GT(emitter->GetOutputPitch(), pitch);

    Emitter* fast = NewEmitter(Vector3(0.0f, 0.0f, 9.0f));
    fast->Update(0.01f);
    // The ratio 1 - 300/340 is about 0.12, so the shift is refused.
    fast->mPosition.z = 6.0f; // 300 per second: ratio below 0.3, the pitch stays
    fast->Update(0.01f);
    EXPECT_FLOAT_EQ(1.0f, fast->GetOutputPitch());
    fast->mPosition.z = 6.5f;
    fast->Update(0.01f); // receding at 50
    const float receding = fast->GetOutputPitch();
    // Another 300 per second, this time from a shifted pitch. The output keeps the last pitch,
    // about 0.87, so a refused shift does not fall back to the base pitch of 1.
    fast->mPosition.z = 3.5f;
    fast->Update(0.01f);
    EXPECT_FLOAT_EQ(receding, fast->GetOutputPitch());
}

TEST_F(SoundEmitterTest, UpdateWithoutTimeNeverChangesThePitch)
{
    AddListener();
    Emitter* emitter = NewEmitter(Vector3(0.0f, 0.0f, 8.0f));
    emitter->Update(0.1f);
    emitter->mPosition.z = 6.0f;
    emitter->Update(0.1f);
    const float pitch = emitter->GetOutputPitch();
    // A large move in no time has no usable speed. Neither the pitch nor the stored distance may
    // change, so the distance stays at 6.
    emitter->mPosition.z = 1.0f;
    emitter->Update(0.0f);
    EXPECT_EQ(pitch, emitter->GetOutputPitch());
    EXPECT_FLOAT_EQ(6.0f, emitter->GetLastDistance());
}

TEST_F(SoundEmitterTest, ASpeedOfSoundOfZeroFromLevelDataGivesNoShift)
{
    AddListener();
    // The speed of sound is a divisor in the shift, so zero has to be caught before the division.
    // The move below, 3 units in 0.1 seconds, is fast enough to shift the pitch otherwise.
    DeviceMgr::mpDevice->mfSpeedOfSound = 0.0f;
    Emitter* emitter = NewEmitter(Vector3(0.0f, 0.0f, 8.0f));
    emitter->Update(0.1f);
    emitter->mPosition.z = 5.0f;
    emitter->Update(0.1f);
    EXPECT_EQ(1.0f, emitter->GetOutputPitch());
}

TEST_F(SoundEmitterTest, RemovingKeepsTheOrderAndAnUnlistedIdChangesNothing)
{
    Emitter* emitter = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    // a and c share index 1 in different pools. The unlisted id removed below shares index 2 with
    // b in the same way, so matching on the index alone would remove the wrong entry.
    const EventID a = EventID::Make(false, 1), b = EventID::Make(false, 2), c = EventID::Make(true, 1);
    emitter->AddEvent(a);
    emitter->AddEvent(b);
    emitter->AddEvent(c);
    emitter->RemoveEvent(EventID::Make(true, 2));
    EXPECT_EQ(3, emitter->GetEventCount());
    emitter->RemoveEvent(b);
    ASSERT_EQ(2, emitter->GetEventCount());
    EXPECT_EQ(a, emitter->GetEvent(0));
    EXPECT_EQ(c, emitter->GetEvent(1));

    // Two ids are listed already, so 14 of these 20 fit and the last 6 are dropped.
    for (uint16_t i = 0; i < 20; ++i) // a full list drops the rest
        emitter->AddEvent(EventID::Make(false, uint16_t(10 + i)));
    EXPECT_EQ(16, emitter->GetEventCount());
}

TEST_F(SoundEmitterTest, DestroyingAnEmitterDetachesEventsStillOnIt)
{
    Emitter* emitter = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    // The event joins the given emitter even without the positional flag, so it is still listed
    // when the emitter is destroyed.
    Event* live = SoundMgr::EventSFXAllocate(0, 0, emitter);
    emitter->Destroy();
    EXPECT_EQ(kEmitterFree, emitter->GetStatus());
    // The event must lose its link, or SetPos would write into a free slot that another owner may
    // receive later.
    EXPECT_EQ(kNoEmitter, live->GetEmitter());
    live->SetPos(Vector3(1.0f, 2.0f, 3.0f)); // goes nowhere
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), emitter->mPosition);

    Emitter* active = Emitter::GetEmitter(Emitter::EmitterAllocateShared());
    active->SetStatus(kEmitterActive);
    active->Destroy(); // an active emitter stays
    EXPECT_EQ(kEmitterActive, active->GetStatus());
    // The index is low enough to fall in the first word of the bit set, so it serves directly as
    // the shift.
    EXPECT_TRUE(Emitter::svuEmitterActiveBits[0] & (1u << active->GetIndex()));
}

TEST_F(SoundEmitterTest, ListenersCountTheirActivationsOnce)
{
    Listener* listener = SoundMgr::ListenerAllocate();
    listener->Activate();
    // Repeated calls must not count twice: a second Activate keeps the count at 1, and a second
    // Deactivate below keeps it at 0.
    listener->Activate();
    EXPECT_EQ(1, Listener::GetNumActiveListeners());
    listener->mPosition = Vector3(1.0f, 2.0f, 3.0f);
    listener->mForward = Vector3(0.0f, 0.0f, -1.0f);
    Vector3 position, forward;
    listener->GetPositionOrientation(position, forward);
    EXPECT_EQ(listener->mPosition, position);
    EXPECT_EQ(listener->mForward, forward);
    listener->Deactivate();
    listener->Deactivate();
    EXPECT_EQ(0, Listener::GetNumActiveListeners());
}

} // namespace
