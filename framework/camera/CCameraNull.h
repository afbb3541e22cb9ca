#pragma once
// A camera that does not move: at the origin looking along +z.
#include "framework/camera/CCamera.h"

class CCameraNull : public CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    const CRuntimeTypeInfo* GetClassID() const override { return &s_ClassInfo; }
    ~CCameraNull() override = default;
    // Leaves the up vector, field of view and clip distances as they are.
    void Manage(float dt) override;
    void* GetAs(const void* classId) override { return classId == &s_ClassInfo ? this : CCamera::GetAs(classId); }
};
