#pragma once
// A camera that stands at one named locator and looks at another. The up
// vector is left as it is.
#include "framework/camera/CCamera.h"
#include "framework/object/CLocator.h"

class CCameraLookat : public CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    const CRuntimeTypeInfo* GetClassID() const override { return &s_ClassInfo; }
    // Takes both locators out of the object registry first.
    ~CCameraLookat() override;
    void Manage(float dt) override;
    void* GetAs(const void* classId) override { return classId == &s_ClassInfo ? this : CCamera::GetAs(classId); }

    // Names the eye locator and registers it, then the same for the target.
    void RegisterLocators(const char* eyeName, const char* targetName);
    CLocator& GetEye() { return mEye; }
    CLocator& GetTarget() { return mTarget; }

private:
    CLocator mEye;
    CLocator mTarget;
};
