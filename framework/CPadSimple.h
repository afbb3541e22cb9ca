#pragma once
// A simple pad reader: owns one controller on remote 0 with configuration 0
// (CoreControls) and answers button and stick queries by virtual button
// number. The script functions "button_state" and "pad_get_analog" read it.
#include "engine/core/Memory.h"

namespace Qorv {
namespace Controls {
class Controller;
}
} // namespace Qorv

class CPadSimple {
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    CPadSimple();
    ~CPadSimple();
    CPadSimple(const CPadSimple&) = delete;
    CPadSimple& operator=(const CPadSimple&) = delete;

    // Pre-collide pass: updates the controller.
    void PreCollideUpdate(float dt);
    void PerFrameUpdate(float dt);
    // 1 when virtual button i is not 0, else 0.
    int GetButtonState(unsigned i) const;
    // Virtual button 14 + i over 127: 0 is stick x, 1 stick y (-1..1).
    float GetAnalogValue(unsigned i) const;

    Qorv::Controls::Controller* GetController() const { return mpController; }

private:
    Qorv::Controls::Controller* mpController;
};
