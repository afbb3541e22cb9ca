/*
 * Keeps the emitter pool and turns listener distance into volume, pan and pitch once per frame.
 * One block of event ids is cut into equal slices, one per emitter. Status follows the listed
 * events: UpdateActiveStatus makes an emitter Active while one of them plays or is muted, and the
 * frame update skips emitters in other states. Update works out the gain, then pan and Doppler,
 * and leaves the results in the output fields for events to read.
 */
#include "engine/sound/Emitter.h"

#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/Listener.h"
#include "engine/sound/SoundPool.h"
#include "platform/Log.h"

#include <cmath>

namespace Qorv {
namespace Sound {

uint32_t Emitter::svuEmitterActiveBits[8] = {};
Emitter* Emitter::spEmitters = nullptr;
EventID* Emitter::spEventLists = nullptr;
uint16_t Emitter::suNumEmitters = 0;
uint16_t Emitter::suEventsPerEmitter = 0;

namespace {

constexpr uint16_t kMaxEmitters = 256;
constexpr float kMinDopplerRatio = 0.3f;

} // namespace

void Emitter::InitEmitters(uint16_t count, uint16_t eventsPerEmitter)
{
    ShutdownEmitters();
    if (count > kMaxEmitters)
    {
        Log::Error("sound", "Emitter::InitEmitters: %u emitters, at most %u", count, kMaxEmitters);
        count = kMaxEmitters;
    }
    spEmitters = BuildPool<Emitter>(count, 16);
    spEventLists = BuildIdLists(count, eventsPerEmitter);
    // A null id block counts as a failure only when the two counts ask for at least one id.
    if (!spEmitters || (count && eventsPerEmitter && !spEventLists))
    {
        Log::Error("sound", "Emitter::InitEmitters: no memory for %u emitters", count);
        ShutdownEmitters();
        return;
    }
    suNumEmitters = count;
    suEventsPerEmitter = eventsPerEmitter;
    // With 8 events per emitter, the slice of emitter 3 starts at id 24.
    for (uint16_t i = 0; i < count; ++i)
        spEmitters[i].mpEventList = spEventLists ? spEventLists + uint32_t(i) * eventsPerEmitter : nullptr;
    ResetEmitters();
}

void Emitter::ResetEmitters()
{
    for (uint16_t i = 0; i < suNumEmitters; ++i)
    {
        // The index has to be set before Reset, which clears the active bit through it; otherwise
        // the wrong bit would be cleared.
        spEmitters[i].muIndex = i;
        spEmitters[i].Reset();
    }
}

void Emitter::ShutdownEmitters()
{
    ReleasePool(spEmitters, suNumEmitters);
    Memory::Free(spEventLists);
    spEventLists = nullptr;
    suNumEmitters = 0;
    suEventsPerEmitter = 0;
    for (uint32_t& word : svuEmitterActiveBits)
        word = 0;
}

uint16_t Emitter::EmitterAllocate()
{
    for (uint16_t i = 0; i < suNumEmitters; ++i)
    {
        Emitter& emitter = spEmitters[i];
        if (emitter.meStatus != kEmitterFree)
            continue;
        emitter.Reset();
        emitter.SetStatus(kEmitterAllocated);
        return i;
    }
    return kNoEmitter;
}

uint16_t Emitter::EmitterAllocateShared()
{
    const uint16_t index = EmitterAllocate();
    // Set after the allocation, because the Reset inside it clears the shared flag.
    if (index != kNoEmitter)
        spEmitters[index].muShared = 1;
    return index;
}

Emitter* Emitter::GetEmitter(uint16_t index)
{
    return index < suNumEmitters ? &spEmitters[index] : nullptr;
}

void Emitter::UpdateEmitterAudioParams(float dt)
{
    for (uint16_t i = 0; i < suNumEmitters; ++i)
    {
        if (spEmitters[i].meStatus == kEmitterActive)
            spEmitters[i].Update(dt);
    }
}

void Emitter::Reset()
{
    muFlags = 0;
    SetStatus(kEmitterFree);
    muAudible = 0;
    muShared = 0;
    muDistanceSeeded = 0;
    muEventCount = 0;
    EventIDListClear(mpEventList, suEventsPerEmitter);
    mPosition = Vector3(0.0f, 0.0f, 0.0f);
    mVelocity = Vector3(0.0f, 0.0f, 0.0f);
    mfVolumeScale = 1.0f;
    mfBasePitch = 1.0f;
    mfMinVolume = 0.0f;
    mfOutputVolume = 1.0f;
    mfOutputPitch = 1.0f;
    mfOutputPan = 0.0f;
    mfFalloffStartSq = 0.0f;
    mfFalloffEndSq = 0.0f;
    mfFalloffRecip = 0.0f;
    mfLastDistance = 0.0f;
}

void Emitter::Destroy()
{
    if (meStatus == kEmitterActive)
        return;
    while (muEventCount > 0 && mpEventList[0] != EVENT_ID_NONE)
    {
        // A live event keeps playing without an emitter instead of holding an
        // index that the pool may hand to someone else.
        if (Event* event = Event::GetEvent(mpEventList[0]); event && event->GetStatus() != kEventFree)
            event->DetachEmitter();
        // Removing the front entry moves the next id into slot 0, which the loop tests again.
        _removeAt(0);
    }
    Reset();
}

void Emitter::AddEvent(EventID id)
{
    EventIDListAppend(mpEventList, muEventCount, suEventsPerEmitter, id);
}

void Emitter::RemoveEvent(EventID id)
{
    // Losing the last id drops the status to Allocated, which lets the next test pass for a
    // private emitter and free it. A shared emitter stays Allocated with an empty list.
    if (EventIDListRemove(mpEventList, muEventCount, id) && muEventCount == 0)
        SetStatus(kEmitterAllocated);
    if (muEventCount == 0 && !muShared && meStatus != kEmitterActive)
        Reset();
}

void Emitter::_removeAt(uint16_t position)
{
    // The position must be below the count; on an empty list the decrement would wrap to 65535.
    for (uint16_t j = position; j + 1 < muEventCount; ++j)
        mpEventList[j] = mpEventList[j + 1];
    --muEventCount;
}

void Emitter::UpdateActiveStatus()
{
    for (uint16_t i = 0; i < muEventCount; ++i)
    {
        if (mpEventList[i] == EVENT_ID_NONE)
            continue;
        Event* event = Event::GetEvent(mpEventList[i]);
        if (event && (event->GetStatus() == kEventPlaying || event->GetStatus() == kEventMuted))
        {
            SetStatus(kEmitterActive);
            return;
        }
    }
    if (muEventCount == 0)
    {
        Reset();
        return;
    }
    SetStatus(kEmitterAllocated);
    // Update skips an emitter that is not Active, so an old audible flag would otherwise stay set.
    muAudible = 0;
}

void Emitter::SetStatus(EEmitterStatus status)
{
    meStatus = status;
    // Index 37 maps to word 1, bit 5.
    const uint32_t bit = 1u << (muIndex % 32);
    if (status == kEmitterActive)
        svuEmitterActiveBits[muIndex / 32] |= bit;
    else
        svuEmitterActiveBits[muIndex / 32] &= ~bit;
}

EventID Emitter::GetEvent(uint16_t position) const
{
    return position < muEventCount ? mpEventList[position] : EVENT_ID_NONE;
}

// Start 10 and end 50 give squares 100 and 2500 and a reciprocal of 1/2400. Equal distances store
// 0, which avoids a division by zero.
void Emitter::SetFalloff(float start, float end)
{
    mfFalloffStartSq = start * start;
    mfFalloffEndSq = end * end;
    const float span = mfFalloffEndSq - mfFalloffStartSq;
    mfFalloffRecip = span != 0.0f ? 1.0f / span : 0.0f;
}

void Emitter::Update(float dt)
{
    if (meStatus != kEmitterActive)
        return;
    // Squared distances of the listeners in range, averaged over the square of
    // their number; the last active listener's offset sets the pan.
    float sum = 0.0f;
    uint32_t counted = 0;
    Vector3 offset(0.0f, 0.0f, 0.0f);
    Vector3 forward(0.0f, 0.0f, 0.0f);
    for (uint16_t i = 0; i < Listener::GetNumListeners(); ++i)
    {
        const Listener* listener = Listener::GetListener(uint8_t(i));
        if (!listener->IsActive())
            continue;
        offset = mPosition - listener->mPosition;
        forward = listener->mForward;
        const float squared = Dot(offset, offset);
        if (squared < mfFalloffEndSq)
        {
            sum += squared;
            ++counted;
        }
    }
    // Listeners at distances 10 and 20 give (100 + 400) / 4 = 125; a single listener's square is
    // used as it is.
    if (counted > 1)
        sum /= float(counted * counted);
    if (counted == 0 || sum > mfFalloffEndSq)
    {
        // Out of range, the emitter still counts as audible if it has a minimum volume. Pan and
        // pitch keep their last values.
        mfOutputVolume = mfMinVolume;
        muAudible = mfMinVolume > 0.0f;
        return;
    }
    // With falloff 10 to 50, a squared distance of 1300 gives 1 - 1200/2400 = 0.5. The ramp is
    // linear in the square, so half gain lies at about 36 units, not at 30.
    const float gain = sum < mfFalloffStartSq ? 1.0f : 1.0f - mfFalloffRecip * (sum - mfFalloffStartSq);
    mfOutputVolume = gain * mfVolumeScale;
    if (mfOutputVolume < mfMinVolume)
        mfOutputVolume = mfMinVolume;
    // The offset belongs to the last active listener alone, so panning needs exactly one. In other
    // cases the pan keeps its last value.
    if (Listener::GetNumActiveListeners() == 1 && !(muFlags & kFlagNoPanning) && Device::sSpeakerMode == 1)
        _updatePan(offset, forward);
    if (!muDistanceSeeded)
    {
        mfLastDistance = std::sqrt(sum);
        muDistanceSeeded = 1;
    }
    // The Doppler ratio divides by dt. Skipping it also leaves the last distance alone, so
    // movement made meanwhile counts in the next timed update.
    if (dt > 0.0f)
        _updateDoppler(sum, dt);
    muAudible = 1;
}

void Emitter::_updatePan(const Vector3& d, const Vector3& f)
{
    // Turns the offset into the listener's frame using the x and z of its forward vector. Forward
    // (0,0,1) and offset (3,0,4) give local x 3 and length 5, so the pan is -0.6, or 0.6 with
    // stereo swap. An emitter exactly at the listener is treated as straight ahead.
    Vector3 local(d.x * f.z - d.z * f.x, d.y, d.z * f.z + d.x * f.x);
    const float length = std::sqrt(Dot(local, local));
    if (length == 0.0f)
        local = Vector3(0.0f, 0.0f, 1.0f);
    else
        local = local * (1.0f / length);
    const Device* device = DeviceMgr::mpDevice;
    mfOutputPan = device && device->mbStereoSwap ? local.x : -local.x;
}

void Emitter::_updateDoppler(float sum, float dt)
{
    const Device* device = DeviceMgr::mpDevice;
    const float threshold = device ? device->mfDopplerThreshold : Device::kDefaultDopplerThreshold;
    const float speedOfSound = device ? device->mfSpeedOfSound : Device::kDefaultSpeedOfSound;
    const float distance = std::sqrt(sum);
    const float change = mfLastDistance - distance; // positive when approaching
    // Stored before the early return, so slow movement does not add up over frames into a false
    // jump.
    mfLastDistance = distance;
    // The speed of sound comes from level data: without one there is no shift.
    if (std::fabs(change) <= dt * threshold || speedOfSound <= 0.0f)
    {
        mfOutputPitch = mfBasePitch;
        return;
    }
    // At dt 0.1 and speed 340, coming 3.4 units closer gives 1 - 3.4/34 = 0.9 and a pitch of about
    // 1.11 times the base. Coming 30 units closer gives about 0.12, below the minimum, and the
    // previous pitch stays.
    const float ratio = 1.0f - change / (dt * speedOfSound);
    if (ratio >= kMinDopplerRatio)
        mfOutputPitch = mfBasePitch / ratio;
}

} // namespace Sound
} // namespace Qorv
