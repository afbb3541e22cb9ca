#pragma once
// A simple pad reader: owns one controller on remote 0 with configuration 0
// (CoreControls) and answers button and stick queries by virtual button
// number. Placed or made at run time like other framework objects; while it
// is enabled the update manager's pre-collide pass updates its controller.
// The script functions "button_state" and "pad_get_analog" read it.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <memory>

namespace Qorv {
namespace Controls {
class Controller;
}
} // namespace Qorv

class CPadSimple : public CNamedObject, public CUpdateObject
{
public:
    CPadSimple();
    QORV_PLACEABLE_CLASS(CPadSimple)
    ~CPadSimple() override;

    // Pre-collide pass: updates the controller.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float dt) override;
    // 1 when virtual button i is not 0, else 0.
    int GetButtonState(unsigned i) const;
    // Virtual button 14 + i over 127: 0 is stick x, 1 stick y (-1..1).
    float GetAnalogValue(unsigned i) const;

    Qorv::Controls::Controller* GetController() const { return mpController.get(); }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    std::unique_ptr<Qorv::Controls::Controller> mpController;
};
