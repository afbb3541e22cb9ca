/*
 * Runs the hatch cone's opening and closing as a small state machine whose progress, from 0 to 1,
 * is written out as the position of the shader animation. The archetype holds the duration and
 * makes the mesh, whose Init turns that duration into a rate. Open and Close only choose a
 * direction; PreRenderUpdate moves the progress and settles the state. When the rate is 0 they
 * call PreRenderUpdate themselves, so the change is complete on return.
 */
#include "game/vehicles/CUFOHatchConeMesh.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CUFOHatchConeMeshArchtype, CMeshArchetype)
QORV_REGISTER_PROPERTY_LIST(CUFOHatchConeMeshArchtype)
QORV_DEFINE_RUNTIME_CLASS(CUFOHatchConeMesh)
QORV_DEFINE_GETAS(CUFOHatchConeMesh, CMesh)

// ---- archetype ----

CUFOHatchConeMeshArchtype::~CUFOHatchConeMeshArchtype() = default;

void CUFOHatchConeMeshArchtype::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The property list is given the field as a byte offset. The class has virtual methods, which
    // is why the offsetof warning is silenced around this line.
    const size_t duration = offsetof(CUFOHatchConeMeshArchtype, mfOpenCloseDuration);
#pragma GCC diagnostic pop
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Open/Close Duration (sec)",
                                 static_cast<unsigned int>(duration));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CUFOHatchConeMeshArchtype", "a property type is not registered or a name repeats; "
                                                        "not all properties are read");
}

CVisual* CUFOHatchConeMeshArchtype::MakeVisual() const
{
    auto* cone = new CUFOHatchConeMesh();
    // Any result but 0 is a failure. The mesh has not been handed to a caller yet, so it is
    // deleted here.
    if (cone->Init(*this) != 0)
    {
        delete cone;
        return nullptr;
    }
    return cone;
}

// ---- mesh ----

CUFOHatchConeMesh::~CUFOHatchConeMesh() = default;

uint32_t CUFOHatchConeMesh::Init(const CUFOHatchConeMeshArchtype& archetype)
{
    const uint32_t result = CMesh::Init(archetype);
    if (result != 0)
        return result;
    mpConeArchetype = &archetype;
    const float duration = archetype.mfOpenCloseDuration;
    // Progress per second: 0.5 s gives 2, so an update of 0.1 s moves the cone by 0.2. A zero or
    // negative duration gives 0, which the other methods take as the sign to snap.
    mfRate = duration > 0.0f ? 1.0f / duration : 0.0f;
    SetShaderAnimTimeScale(0.0f);
    SetShaderAnimTimePercent(0.0f);
    return 0;
}

void CUFOHatchConeMesh::Open(bool enable)
{
    // The progress is left alone, so a cone caught closing at 0.4 opens again from 0.4.
    if (meState != kOpen)
        meState = kOpening;
    if (enable)
        Enable();
    if (mfRate == 0.0f)
        PreRenderUpdate(0.0f);
}

void CUFOHatchConeMesh::Close()
{
    if (meState != kClosed)
        meState = kClosing;
    if (mfRate == 0.0f)
        PreRenderUpdate(0.0f);
}

void CUFOHatchConeMesh::PreRenderUpdate(float dt)
{
    // Open and Close pass 0 to make the cone snap; the base mesh is not stepped for such a call.
    if (dt > 0.0f)
        CMesh::PreRenderUpdate(dt);
    if (meState != kOpening && meState != kClosing)
        return;
    // Without a duration the cone snaps to where it is going.
    const float step = mfRate > 0.0f ? mfRate * dt : 1.0f;
    if (meState == kOpening)
    {
        mfProgress += step;
        if (mfProgress >= 1.0f)
        {
            mfProgress = 1.0f;
            meState = kOpen;
        }
    }
    else
    {
        mfProgress -= step;
        if (mfProgress <= 0.0f)
        {
            mfProgress = 0.0f;
            meState = kClosed;
            // The mesh is hidden only here, once progress reaches 0, so the closing stays visible
            // to its end.
            Disable();
        }
    }
    SetShaderAnimTimePercent(mfProgress);
}
