#pragma once
// Vibration per physical controller. A request is a constant strength, a
// one-shot envelope or a sequence of envelopes with repeat counts; each
// carries a priority (a lower value is more important) and a running
// vibration is displaced only by a strictly more important request. The
// device turns the envelope into a strength every frame; the rumble thread
// (StartVibrationService) switches the remote motors every 10 ms so that the
// share of time a motor is on equals that strength. Only remotes vibrate.
//
// Nine devices: device 0 belongs to no controller and ignores everything;
// devices 1-8 belong to physical indices 0-7. Devices and envelopes are main
// thread only.
#include "engine/core/math/ADSRController.h"
#include "engine/input/InputStopWatch.h"

#include <cstdint>

namespace Qorv {
class Mutex;
namespace Controls {

class VibrationDevice
{
public:
    // Arrays of entries are referenced while they play, not copied.
    struct ADSRSequenceEntry
    {
        uint32_t muPriority;
        uint32_t muDuration;   // ms; passed on and ignored
        int32_t miRepeatCount; // below 1 ends the sequence
        float mfStrength;
        ADSR mEnvelope;
        float mfGap; // s after each repetition
    };

    enum EStatus : int
    {
        kNeverEnabled = 0,
        kUnsupported = 1, // enabling was asked for but the controller cannot vibrate
        kDisabled = 2,
        kIdle = 3,
        kVibrating = 4,
    };

    // Returns what the physical controller answered.
    bool Enable(bool on);
    int GetStatus() const { return meStatus; }
    unsigned GetPriority() const { return muPriority; }
    float GetStrength() const { return mfStrength; }

    // A constant vibration; runs until cleared or displaced.
    void Vibrate(unsigned duration, float strength, unsigned priority);
    void OneShot(unsigned duration, float strength, const ADSR& envelope, unsigned priority);
    void ADSRSequence(const ADSRSequenceEntry* entries);
    void Clear();
    // Advances a playing sequence (once per frame).
    void Update();

    // Device setup (vibration_init).
    void _init(int physicalIndex);

private:
    bool _admits(unsigned priority) const;
    void _startEntry(const ADSRSequenceEntry* entry);
    void _endSequence();
    void _send();

    int miPhysicalIndex = -1;
    EStatus meStatus = kNeverEnabled;
    unsigned muPriority = 0;
    unsigned muDuration = 0;
    float mfStrength = 0.0f;
    float mfCap = 1.0f;
    const ADSRSequenceEntry* mpEntry = nullptr;
    int miRepeatsLeft = 0;
    InputStopWatch mSequenceWatch;
    float mfLastStepTime = 0.0f;
    ADSRController mEnvelope;
    ADSRSequenceEntry mOneShot[2] = {};
};

// Sets up the nine devices.
void vibration_init();
// 0-7: the device of that physical index; 8: that of the union source;
// anything else: device 0.
VibrationDevice* vibration_get_device(int index);
// Stops every device (the HOME menu opening, for example).
void vibration_clear();
// Creates the vibration mutex and starts the rumble thread once.
void StartVibrationService();
// Stops and joins the rumble thread (host shutdown and tests).
void StopVibrationService();
// With false, the service creates only the mutex and tests step the motors
// themselves. Takes effect at the next start.
void vibration_set_thread_enabled(bool enabled);
// The mutex that guards the motor fields of the remotes; null before the
// service starts.
Mutex* _vibrationMutex();
// Tells the rumble thread that a motor has something to do (it waits while
// every motor is idle).
void _wakeRumbleThread();

} // namespace Controls
} // namespace Qorv
