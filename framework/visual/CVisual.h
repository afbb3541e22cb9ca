#pragma once
// Everything drawn in the world: a locatable that the render world culls,
// updates and draws. A visual is no game object: it is owned by a game object
// or another visual, starts disabled, is enabled and disabled by its owner
// and is released only through DestroyObject.
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocatable.h"
#include "framework/visual/CRenderable.h"

namespace Qorv {
struct Vector3;
}

class CVisual : public CLocatable, public CRenderable
{
public:
    QORV_TOKEN_NEW(&CGameObject::sMemToken)

    CVisual() = default;

    const CRuntimeTypeInfo* GetClassID() const override;
    // Answers CVisual's own class id only; subclasses pass the rest upwards.
    void* GetAs(const void* classInfo) override;

    virtual void SetAlpha(unsigned char alpha) {}
    virtual unsigned char GetAlpha() const { return 255; }
    virtual void SetVisualScale(const Qorv::Vector3& scale) {}
    virtual const char* GetDebugName() const { return "*Debug Names Disabled*"; }
    virtual ~CVisual() = default;

    // Nothing when already enabled (or disabled).
    void Enable();
    void Disable();
    bool IsEnabled() const { return mbEnabled; }
    // Enables or disables the visual. Null is ignored.
    static void SetEnabled(CVisual* visual, bool on)
    {
        if (visual)
            on ? visual->Enable() : visual->Disable();
    }
    // Disables an enabled visual, then deletes it. Null is ignored.
    static void DestroyObject(CVisual* visual);

    static CRuntimeTypeInfo s_ClassInfo;
    static Qorv::Memory::Token sMemToken; // "VisualObject": animation state machines

protected:
    virtual void _onEnable() = 0;
    virtual void _onDisable() = 0;
    // The view being drawn, as an index into per-view state (0 when out of range).
    static unsigned int _currentView();

private:
    bool mbEnabled = false;
};
