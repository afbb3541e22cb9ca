#pragma once
// A logical controller: bound to one physical controller (or to the union of
// all of them) and to one control configuration, it recomputes 128 virtual
// buttons (-127..127) each time it is updated. Callers read the button
// records directly.
#include "engine/core/memory/Memory.h"
#include "engine/input/InputStopWatch.h"

namespace Qorv {
namespace Controls {

class PointerDevice;
class VibrationDevice;

class Controller
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr int kButtonCount = 128;

    struct SButton
    {
        int miValue;        // -127..127
        int miPrevious;     // value before the last evaluation
        float mfEdgeTime;   // s: last press, release or reversal
        float mfChangeTime; // s: last change of any kind
        bool mbDigital;     // fed by a digital translation
    };

    Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Binds to a physical index (0-8); evaluates twice so that nothing reads
    // as a new press. True for the union, or for a connected controller with a
    // configuration.
    bool SetConsoleController(int source);
    void SetConfiguration(unsigned n);
    // Returns the status; a controller without a configuration stays as it is.
    int Update();
    int Status() const;
    int ActualStatus() const;
    // Every digital button reads its rest value until its input has been at
    // rest once (a button held across a screen change is not a new press).
    void ResetButtonStates();
    VibrationDevice* Vib() const;
    PointerDevice* Pointer() const;

    const SButton& Button(int i) const { return mButtons[(i >= 0 && i < kButtonCount) ? i : 0]; }
    int Value(int i) const { return Button(i).miValue; }
    int Source() const { return miSource; }
    int Configuration() const { return miConfiguration; }
    float Dt() const { return mfDt; }
    float Time() const { return mWatch.GetSeconds(); }
    bool InputChanged() const { return mbInputChanged; }
    float ActivityTime() const { return mfActivityTime; }

private:
    void _evaluate();

    int miSource = -2;
    int miConfiguration = -1;
    SButton mButtons[kButtonCount] = {};
    InputStopWatch mWatch;
    float mfLastUpdateTime = 0.0f;
    float mfDt = 0.0f;
    bool mbInputChanged = false;
    float mfActivityTime = 0.0f;
};

} // namespace Controls
} // namespace Qorv
