#pragma once
// One physical controller: a remote channel (with or without its stick unit)
// or a pad port, as polled once per frame by ConsoleControls. It keeps 25
// signed inputs whose meaning depends on the type:
//
//   input  remote (scale)                          pad (scale 127)
//   0-3    +Control Pad left, right, down, up (127) left, right, down, up
//   4, 5   buttons 1, 2 (127)                       Z, R
//   6, 7   A, B (127)                               L, A
//   8-10   minus, HOME, plus (127)                  B, X, Y
//   11-13  acceleration x, y, z in g (4096)         START, main stick x, y
//   14-15  pointer x, y, -1..1 (32767)              C stick x, y
//   16     distance to the sensor bar (4096)        -
//   17     roll in radians (4096)                   -
//   18-19  stick unit C, Z (127)                    -
//   20-21  stick x, y; y up is negative (127)       -
//   22-24  stick unit acceleration (4096)           -
//
// The vibration fields are shared with the rumble thread and are touched only
// under the vibration mutex.
#include <cstdint>

namespace Qorv {
namespace Controls {

enum EConsoleControllerType : int
{
    kControllerTypeNone = -1,
    kControllerTypeRemote = 0,
    kControllerTypePad = 1,
};

// Physical status values.
enum : int
{
    kStatusNone = 0, // unbound, or no configuration
    kStatusDisconnected = 2,
    kStatusError = 3, // not ready or an unknown error
    kStatusHeld = 4,  // connected, no fresh data: values held
    kStatusFresh = 5, // connected with fresh data
};

class ConsoleController
{
public:
    static constexpr int kInputCount = 25;

    virtual ~ConsoleController() = default;

    // Input as a float: buttons 0 or 1, axes about -1..1; 0 for an untyped
    // controller or an input outside 0-24.
    float AnalogValue(int input) const;
    // Pointer position (-1..1); 0, 0 for a pad.
    void GetPointer(float* x, float* y) const;
    void ClearValues();
    // Sets the type and takes the channel from the object's place in the
    // array of that type.
    void SetControllerType(EConsoleControllerType type);
    // Asks the remote library to drop the remote (remotes only).
    void Disconnect();

    int Status() const { return miStatus; }
    bool IsConnected() const { return miStatus == kStatusHeld || miStatus == kStatusFresh; }
    EConsoleControllerType Type() const { return meType; }
    int Channel() const { return miChannel; }
    int PointerValidity() const { return miPointerValidity; }
    float BatteryLevel() const { return mfBattery; }
    int16_t Input(int input) const { return (input >= 0 && input < kInputCount) ? mInputs[input] : 0; }
    // Callers that consume an input (the HOME menu) clear it themselves.
    void ClearInput(int input);

    // --- Vibration (main thread, except UpdateVib) ---
    // True only when asked to enable a remote.
    bool EnableVib(bool on);
    // Sets the motor pattern for a strength 0..1; the duration is not used.
    void Vibrate(unsigned duration, float strength);
    void ClearVib();
    // One modulation step of the rumble thread.
    // Returns whether the motor still needs stepping (it is on, or a strength
    // is set).
    bool UpdateVib();
    float VibStrength() const;
    void VibTimes(float* onTime, float* offTime) const;
    static void TurnMotorOn(int channel);
    static void TurnMotorOff(int channel);

    // --- Written by the polling code ---
    void _setStatus(int status) { miStatus = status; }
    void _setInput(int input, int16_t value) { mInputs[input] = value; }
    void _setPointerValidity(int validity) { miPointerValidity = validity; }
    void _setBatteryLevel(float level) { mfBattery = level; }
    // Motor pattern for a strength; the caller holds the vibration mutex.
    void SetVibrationParameters(float strength);

private:
    int miChannel = -1;
    int16_t mInputs[kInputCount] = {};
    int miStatus = kStatusError;
    EConsoleControllerType meType = kControllerTypeNone;
    int miPointerValidity = 0;
    float mfBattery = 1.0f;

    float mfVibStrength = 0.0f;
    bool mbMotorOn = false;
    double mdMotorSwitchTime = 0.0;
    float mfOnTime = 0.0f;
    float mfOffTime = 0.0f;
};

} // namespace Controls
} // namespace Qorv
