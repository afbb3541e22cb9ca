/*
 * Plays plain vibrations and envelope sequences on the controllers, one at a time per device,
 * chosen by priority. An admitted request stores its duration and strength and sends them to the
 * controller; for a sequence, Update follows the envelope, resends the strength and moves through
 * repetitions and entries. Separately, the rumble thread steps the motors of the four remotes and
 * waits on a condition variable while they are idle. A device accepts requests only after a
 * successful Enable.
 */
#include "engine/input/VibrationDevice.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/Mutex.h"
#include "engine/core/system/Thread.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace Qorv {
namespace Controls {
namespace {

// One more than the controllers: slot 0 has index -1, admits no vibration and stands in for
// unknown indices, while physical index i lives in slot i + 1.
constexpr int kDeviceCount = kPhysicalControllers + 1;
constexpr unsigned kRumbleStackSize = 4096;
constexpr unsigned kRumblePeriodMs = 10;

VibrationDevice sDevices[kDeviceCount];
Mutex* spVibrationMutex = nullptr;
Thread* spVibrationThread = nullptr;
std::atomic<bool> sbStopRumble{false};
bool sbRumbleThreadEnabled = true;
bool sbExitHookRegistered = false;

// Wakes the rumble thread from its idle wait; set under sRumbleWakeMutex.
std::mutex sRumbleWakeMutex;
std::condition_variable sRumbleWake;
bool sbRumbleWakePending = false;

// The rumble thread: every 10 ms one modulation step per remote; while every
// motor is off with nothing requested it waits for a request instead.
int ServiceVibration(void*)
{
    while (!sbStopRumble)
    {
        {
            std::lock_guard<std::mutex> lock(sRumbleWakeMutex);
            sbRumbleWakePending = false; // a request from here on is seen below
        }
        bool rumbling = false;
        // The call stands left of the || so that every channel gets its step; the other way round,
        // a running motor would keep the later channels from being updated.
        for (int channel = 0; channel < 4; ++channel)
            rumbling = console_controls_request(channel)->UpdateVib() || rumbling;
        if (rumbling)
        {
            spVibrationThread->Sleep(Thread::kSleepMilliseconds, kRumblePeriodMs);
            continue;
        }
        std::unique_lock<std::mutex> lock(sRumbleWakeMutex);
        // The condition is tested before waiting, so a wake that came during the polling above is
        // not lost.
        sRumbleWake.wait(lock, [] { return sbRumbleWakePending || sbStopRumble; });
    }
    return 0;
}

// The gap is part of every repetition, the last one included. Attack 0.1, decay 0.1, sustain 0.5,
// release 0.2 and gap 0.3 make 1.2 s.
float SequenceLength(const VibrationDevice::ADSRSequenceEntry& entry)
{
    const ADSR& envelope = entry.mEnvelope;
    return envelope.mfAttack + envelope.mfDecay + envelope.mfSustainTime + envelope.mfRelease + entry.mfGap;
}

} // namespace

bool VibrationDevice::Enable(bool on)
{
    mSequenceWatch.Stop();
    mSequenceWatch.Clear();
    // This must come before the status drops to kDisabled, because Clear reaches the controller
    // only while the status is kIdle or kVibrating.
    if (!on && meStatus == kVibrating)
        Clear();
    ConsoleController* controller = console_controls_request(miPhysicalIndex);
    const bool answer = controller && controller->EnableVib(on);
    if (answer)
    {
        if (meStatus < kIdle)
            meStatus = kIdle;
        mSequenceWatch.Start();
    }
    else if (on)
        meStatus = kUnsupported;
    else if (meStatus > kDisabled)
        meStatus = kDisabled;
    return answer;
}

// With priority 2 running, a request of priority 2 or 3 is refused and one of priority 1 takes
// over. An idle device with a controller admits any priority.
bool VibrationDevice::_admits(unsigned priority) const
{
    if (miPhysicalIndex < 0 || meStatus < kIdle)
        return false;
    // A lower value is more important; a tie keeps the running vibration.
    return !(meStatus == kVibrating && muPriority <= priority);
}

void VibrationDevice::_send()
{
    // The cap applies only to what is sent; mfStrength keeps the full value.
    if (ConsoleController* controller = console_controls_request(miPhysicalIndex))
        controller->Vibrate(muDuration, mfStrength < mfCap ? mfStrength : mfCap);
}

void VibrationDevice::Vibrate(unsigned duration, float strength, unsigned priority)
{
    if (!_admits(priority))
        return;
    muPriority = priority;
    muDuration = duration;
    mfStrength = strength;
    // Drops any running sequence. Without an entry Update leaves the device alone, so a plain
    // vibration is sent just once.
    mpEntry = nullptr;
    _send();
    meStatus = kVibrating;
}

void VibrationDevice::OneShot(unsigned duration, float strength, const ADSR& envelope, unsigned priority)
{
    if (!_admits(priority))
        return;
    // Held in the device because mpEntry still points at it after this call. The empty second
    // entry is the end mark that Update looks for.
    mOneShot[0] = {priority, duration, 1, strength, envelope, 0.0f};
    mOneShot[1] = {};
    ADSRSequence(mOneShot);
}

// The entries are not copied: the array must outlive the playback and end with an entry whose
// repeat count is below 1. Only the first entry's priority is checked for admission.
void VibrationDevice::ADSRSequence(const ADSRSequenceEntry* entries)
{
    if (!entries || !_admits(entries[0].muPriority))
        return;
    muPriority = entries[0].muPriority;
    mSequenceWatch.Clear();
    mSequenceWatch.Start();
    mfLastStepTime = mSequenceWatch.GetSeconds();
    // A sequence that opens with its end mark stops the vibration it was admitted over.
    if (entries[0].miRepeatCount < 1)
    {
        _endSequence();
        return;
    }
    _startEntry(entries);
    meStatus = kVibrating;
}

void VibrationDevice::_startEntry(const ADSRSequenceEntry* entry)
{
    mpEntry = entry;
    miRepeatsLeft = entry->miRepeatCount;
    // Each entry brings its own priority, so a sequence can become easier or harder to interrupt
    // as it plays.
    muPriority = entry->muPriority;
    muDuration = entry->muDuration;
    mEnvelope = ADSRController(entry->mEnvelope);
    mEnvelope.Start();
    mfStrength = entry->mfStrength * mEnvelope.Value();
    _send();
}

void VibrationDevice::_endSequence()
{
    mpEntry = nullptr;
    muDuration = 0;
    mfStrength = 0.0f;
    meStatus = kIdle;
    if (ConsoleController* controller = console_controls_request(miPhysicalIndex))
        controller->ClearVib();
}

void VibrationDevice::Clear()
{
    muDuration = 0;
    mfStrength = 0.0f;
    mpEntry = nullptr;
    mSequenceWatch.Clear();
    if (meStatus == kIdle || meStatus == kVibrating)
    {
        meStatus = kIdle;
        if (ConsoleController* controller = console_controls_request(miPhysicalIndex))
            controller->ClearVib();
    }
}

void VibrationDevice::Update()
{
    if (meStatus != kVibrating || !mpEntry)
        return;
    const float t = mSequenceWatch.GetSeconds();
    if (t < SequenceLength(*mpEntry))
    {
        // The envelope takes the time since the last step, not the time since the start.
        mEnvelope.Update(t - mfLastStepTime);
        mfStrength = mpEntry->mfStrength * mEnvelope.Value();
        _send();
        mfLastStepTime = t;
        return;
    }
    // The repetition is over.
    mSequenceWatch.Clear();
    // The step time follows the cleared watch, or the next envelope step would be negative. Time
    // past the end of the repetition is dropped, not carried over.
    mfLastStepTime = mSequenceWatch.GetSeconds();
    // The first play was started by _startEntry, so a count of 3 replays at 2 and 1 left and moves
    // on at 0: three plays in all.
    if (--miRepeatsLeft > 0)
    {
        mEnvelope.Start();
        mfStrength = mpEntry->mfStrength * mEnvelope.Value();
        _send();
        return;
    }
    const ADSRSequenceEntry* next = mpEntry + 1;
    if (next->miRepeatCount > 0)
        _startEntry(next);
    else
        _endSequence();
}

void VibrationDevice::_init(int physicalIndex)
{
    *this = VibrationDevice();
    miPhysicalIndex = physicalIndex;
}

void vibration_init()
{
    for (int k = 0; k < kDeviceCount; ++k)
        sDevices[k]._init(k - 1);
}

VibrationDevice* vibration_get_device(int index)
{
    if (index == kUnionSource)
        index = get_union_controller_source();
    if (index >= 0 && index < kPhysicalControllers)
        return &sDevices[index + 1];
    return &sDevices[0];
}

void vibration_clear()
{
    for (VibrationDevice& device : sDevices)
        device.Clear();
}

void vibration_set_thread_enabled(bool enabled)
{
    sbRumbleThreadEnabled = enabled;
}

void StartVibrationService()
{
    // Created even when the thread is switched off, since _vibrationMutex hands it out either way.
    // Later calls keep the existing mutex and thread.
    if (!spVibrationMutex)
        spVibrationMutex = Mutex::Create(_controlsToken());
    if (spVibrationThread || !sbRumbleThreadEnabled || !spVibrationMutex)
        return;
    sbStopRumble = false;
    spVibrationThread = Thread::Create(_controlsToken(), ServiceVibration, nullptr, kRumbleStackSize);
    if (!spVibrationThread)
        return;
    // The pointer is stored before the start because ServiceVibration sleeps through
    // spVibrationThread.
    spVibrationThread->Start();
    spVibrationThread->SetPriority(Thread::kPriorityHigh);
    // The thread runs for the whole program; it is joined before the statics it
    // reads are destroyed.
    if (!sbExitHookRegistered)
        sbExitHookRegistered = std::atexit(StopVibrationService) == 0;
}

void StopVibrationService()
{
    if (!spVibrationThread)
        return;
    // The flag is set before the wake, so the woken thread sees it and leaves its loop. The object
    // is deleted only after the wait, as the thread uses it until it returns.
    sbStopRumble = true;
    _wakeRumbleThread();
    spVibrationThread->WaitForCompletion();
    delete spVibrationThread;
    spVibrationThread = nullptr;
}

void _wakeRumbleThread()
{
    {
        // Setting the flag under the mutex keeps it from slipping in between the waiter's test and
        // its sleep, where the notification would be missed.
        std::lock_guard<std::mutex> lock(sRumbleWakeMutex);
        sbRumbleWakePending = true;
    }
    sRumbleWake.notify_one();
}

Mutex* _vibrationMutex()
{
    return spVibrationMutex;
}

} // namespace Controls
} // namespace Qorv
