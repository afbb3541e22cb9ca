/*
 * Turns the raw 16-bit inputs of one controller into floats and drives its motor in pulses whose
 * duty cycle stands for the strength. The polling code fills the inputs, and AnalogValue and
 * GetPointer divide them by the scale of the controller type. Vibrate only stores a pattern and
 * wakes the rumble thread; UpdateVib then compares the time since the last switch with that
 * pattern and turns the motor on or off. SetControllerType must run on an object inside its type's
 * array, or the channel stays -1.
 */
#include "engine/input/ConsoleController.h"

#include "engine/core/system/Mutex.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/InputClock.h"
#include "engine/input/VibrationDevice.h"
#include "platform/PlatformInput.h"

namespace Qorv {
namespace Controls {
namespace {

// Holds the vibration mutex for a scope; before the service exists there is
// no second thread to guard against.
class VibrationLock
{
public:
    // The mutex pointer is kept for the whole scope, so the destructor unlocks the one locked here
    // even if the service appears in between.
    VibrationLock() : mpMutex(_vibrationMutex())
    {
        if (mpMutex)
            mpMutex->Lock(1);
    }
    ~VibrationLock()
    {
        if (mpMutex)
            mpMutex->Unlock();
    }
    VibrationLock(const VibrationLock&) = delete;
    VibrationLock& operator=(const VibrationLock&) = delete;

private:
    Mutex* mpMutex;
};

// Applies to remotes only: on a pad 11-13 are START and the main stick, so AnalogValue tests the
// type first.
bool IsMotionInput(int input)
{
    return (input >= 11 && input <= 13) || input == 16 || input == 17 || (input >= 22 && input <= 24);
}

} // namespace

float ConsoleController::AnalogValue(int input) const
{
    if (input < 0 || input >= kInputCount)
        return 0.0f;
    const float value = float(mInputs[input]);
    if (meType == kControllerTypePad)
        return value / 127.0f;
    if (meType != kControllerTypeRemote)
        return 0.0f;
    if (IsMotionInput(input))
        return value / 4096.0f;
    if (input == 14 || input == 15)
        return value / 32767.0f;
    return value / 127.0f;
}

void ConsoleController::GetPointer(float* x, float* y) const
{
    // On a pad inputs 14 and 15 hold the C stick, which must not pass for a pointer.
    const bool remote = meType == kControllerTypeRemote;
    if (x)
        *x = remote ? float(mInputs[14]) / 32767.0f : 0.0f;
    if (y)
        *y = remote ? float(mInputs[15]) / 32767.0f : 0.0f;
}

void ConsoleController::ClearValues()
{
    for (int16_t& input : mInputs)
        input = 0;
}

void ConsoleController::ClearInput(int input)
{
    if (input >= 0 && input < kInputCount)
        mInputs[input] = 0;
}

void ConsoleController::SetControllerType(EConsoleControllerType type)
{
    meType = type;
    miChannel = -1;
    if (ConsoleController* array = _consoleControllerArray(type))
        if (this >= array && this < array + 4)
            miChannel = int(this - array);
}

void ConsoleController::Disconnect()
{
    if (meType == kControllerTypeRemote)
        PlatformInput::DisconnectRemote(miChannel);
}

bool ConsoleController::EnableVib(bool on)
{
    return on && meType == kControllerTypeRemote;
}

void ConsoleController::Vibrate(unsigned, float strength)
{
    bool starts = false;
    {
        VibrationLock lock;
        // The rumble thread sleeps while a motor is idle instead of stamping
        // the time every tick; the pattern counts from the request as before.
        if (!mbMotorOn && mfVibStrength == 0.0f)
            mdMotorSwitchTime = InputClock::Now();
        SetVibrationParameters(strength);
        starts = mfVibStrength > 0.0f;
    }
    // Done after the lock's scope ends, so the thread does not wake just to wait for the mutex.
    if (starts)
        _wakeRumbleThread();
}

void ConsoleController::ClearVib()
{
    VibrationLock lock;
    // Stops the motor at once instead of leaving it to the next UpdateVib.
    TurnMotorOff(miChannel);
    mbMotorOn = false;
    mdMotorSwitchTime = InputClock::Now();
    SetVibrationParameters(0.0f);
}

bool ConsoleController::UpdateVib()
{
    VibrationLock lock;
    const double now = InputClock::Now();
    const float elapsed = float(now - mdMotorSwitchTime);
    // At strength 1 a running motor is left on. One still running at strength 0 stops on this
    // step, since mfOnTime is then 0.
    if (mbMotorOn)
    {
        if (mfVibStrength < 1.0f && elapsed >= mfOnTime)
        {
            TurnMotorOff(miChannel);
            mbMotorOn = false;
        }
        else if (mfVibStrength < 1.0f)
            return true;
    }
    else
    {
        if (mfVibStrength > 0.0f && elapsed >= mfOffTime)
        {
            TurnMotorOn(miChannel);
            mbMotorOn = true;
        }
        else if (mfVibStrength > 0.0f)
            return true;
    }
    // Reached after a switch and in the steady states (full strength, idle). The early returns
    // above skip it so that elapsed keeps growing through a phase.
    mdMotorSwitchTime = now;
    return mbMotorOn || mfVibStrength > 0.0f;
}

float ConsoleController::VibStrength() const
{
    VibrationLock lock;
    return mfVibStrength;
}

void ConsoleController::VibTimes(float* onTime, float* offTime) const
{
    VibrationLock lock;
    if (onTime)
        *onTime = mfOnTime;
    if (offTime)
        *offTime = mfOffTime;
}

void ConsoleController::TurnMotorOn(int channel)
{
    PlatformInput::ControlMotor(channel, true);
}

void ConsoleController::TurnMotorOff(int channel)
{
    PlatformInput::ControlMotor(channel, false);
}

// The shortest pulse or pause is one 10 ms tick of the rumble thread; in the
// middle range the period is 50 ms.
void ConsoleController::SetVibrationParameters(float strength)
{
    // The two cut-offs also keep the divisions below away from zero.
    if (strength < 0.01f)
    {
        mfVibStrength = 0.0f;
        mfOnTime = mfOffTime = 0.0f;
        return;
    }
    if (strength > 0.99f)
    {
        mfVibStrength = 1.0f;
        mfOnTime = mfOffTime = 0.0f;
        return;
    }
    mfVibStrength = strength;
    if (strength < 0.2f)
    {
        mfOnTime = 0.01f;
        // on / (on + off) equals the strength: 0.1 gives 10 ms on and 0.01 * 0.9 / 0.1 = 90 ms
        // off.
        mfOffTime = 0.01f * (1.0f - strength) / strength;
    }
    else if (1.0f - strength < 0.2f)
    {
        mfOffTime = 0.01f;
        // The mirror image: 0.9 gives 10 ms off and 90 ms on.
        mfOnTime = 0.01f * strength / (1.0f - strength);
    }
    else
    {
        mfOnTime = 0.05f * strength;
        mfOffTime = 0.05f * (1.0f - strength);
    }
}

} // namespace Controls
} // namespace Qorv
