#pragma once
// The free debug camera: it stays where it was last placed. Debug code
// places it with SetLookAtPos; until then it keeps the default camera data.
#include "framework/camera/CCamera.h"

class CCameraDebug : public CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    const CRuntimeTypeInfo* GetClassID() const override { return &s_ClassInfo; }
    ~CCameraDebug() override = default;
    // Takes the placement when one was made.
    void Manage(float dt) override;
    void* GetAs(const void* classId) override { return classId == &s_ClassInfo ? this : CCamera::GetAs(classId); }

    // The look-at point comes first, the eye second.
    static void SetLookAtPos(const Qorv::Vector3& lookAt, const Qorv::Vector3& eye);
    // The placed camera data (position, then look-at point) and whether it was placed.
    static const SCameraData& GetPlacedData() { return sData; }
    static bool IsPlaced() { return sbPlaced; }
    static void ClearPlacement();

private:
    static SCameraData sData;
    static bool sbPlaced;
};
