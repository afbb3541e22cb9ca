#pragma once
// A named game object that owns a HUD element. Initialising hides the
// element; disabling hides it and stops the object's updates. Derived
// elements override the per-frame and the pre-render updates.
#include "framework/CNamedObject.h"
#include "framework/CUpdateObject.h"

namespace Qorv {
class HudElement;
}

class CHudElement : public CNamedObject, public CUpdateObject
{
public:
    CHudElement();
    ~CHudElement() override; // shuts the HUD element down

    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;
    void PerFrameUpdate(float) override {}
    virtual void PreRenderUpdate(float) {}

    Qorv::HudElement* GetHudElement() const { return mpHudElement; }

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    uint32_t _onInit() override;
    void _onDisable() override;

private:
    Qorv::HudElement* mpHudElement;
};
