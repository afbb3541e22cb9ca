#pragma once
// A camera at a named locator that scripts and cutscenes move: it stands at the
// locator's position and looks along its facing, up along its up axis.
#include "framework/camera/CCamera.h"
#include "framework/object/CLocator.h"

class CCameraLocatable : public CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    const CRuntimeTypeInfo* GetClassID() const override { return &s_ClassInfo; }
    // Takes the locator out of the object registry first.
    ~CCameraLocatable() override;
    void Manage(float dt) override;
    void* GetAs(const void* classId) override { return classId == &s_ClassInfo ? this : CCamera::GetAs(classId); }

    // Names the locator and adds it to the object registry, so that scripts find it.
    void RegisterLocator(const char* name);
    CLocator& GetLocator() { return mLocator; }

    // Set when the camera is made; a mission's end clears it on camera 0.
    bool GetLocatorFlag() const { return mbLocatorFlag; }
    void ClearLocatorFlag() { mbLocatorFlag = false; }

    // Without roll the camera stays upright: its up is the world's whatever the locator's turn.
    void SetRollAllowed(bool allowed) { mbRollAllowed = allowed; }
    bool IsRollAllowed() const { return mbRollAllowed; }

private:
    CLocator mLocator;
    bool mbLocatorFlag = true;
    bool mbRollAllowed = true;
};
