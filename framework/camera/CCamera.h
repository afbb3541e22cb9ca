#pragma once
// A gameplay camera, registered under an id with the camera manager. Each tick
// the manager runs every camera that is active in at least one view context;
// the camera computes its data record, which the views then read.
#include "framework/camera/SCameraData.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cstddef>

class CCamera
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    virtual const CRuntimeTypeInfo* GetClassID() const { return &s_ClassInfo; }
    virtual ~CCamera() = default;
    // Computes this tick's camera data.
    virtual void Manage(float dt) = 0;
    // Called when the camera gains its first view context / loses its last.
    virtual void Activate() {}
    virtual void Deactivate() {}
    // This object when the id is its class's or a base's, else null.
    virtual void* GetAs(const void* classId) { return classId == &s_ClassInfo ? this : nullptr; }

    // Public: scripts read and write the field of view and near distance directly.
    SCameraData mData;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};
