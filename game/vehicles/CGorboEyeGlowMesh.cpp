/*
 * Holds a mesh's shader animation still and poses it by hand at one of two ends, 0 for dark and 1
 * for lit. The archetype makes the mesh in MakeVisual, which depends on Init succeeding; after
 * that TurnOn, TurnOff and FlashToOff choose the state, and PreRenderUpdate steps a flash while
 * one is running. They all set the pose through _setUVRatio, which keeps the cached ratio and the
 * shader in step.
 */
#include "game/vehicles/CGorboEyeGlowMesh.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CGorboEyeGlowMeshArchtype, CMeshArchetype)
QORV_REGISTER_PROPERTY_LIST(CGorboEyeGlowMeshArchtype)
QORV_DEFINE_RUNTIME_CLASS(CGorboEyeGlowMesh)
QORV_DEFINE_GETAS(CGorboEyeGlowMesh, CMesh)

namespace {

// Each of the flash's three phases (off, on, off) lasts a third of its duration.
constexpr float kEyeGlowPhaseShare = 0.3333f;

} // namespace

// ---- archetype ----

CGorboEyeGlowMeshArchtype::~CGorboEyeGlowMeshArchtype() = default;

void CGorboEyeGlowMeshArchtype::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const size_t duration = offsetof(CGorboEyeGlowMeshArchtype, mfFlashDuration);
    const size_t lock = offsetof(CGorboEyeGlowMeshArchtype, mbDebugLockUVAtEnd);
#pragma GCC diagnostic pop
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Flash Duration (sec)",
                                 static_cast<unsigned int>(duration));
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Debug Lock UV At End", static_cast<unsigned int>(lock));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CGorboEyeGlowMeshArchtype", "a property type is not registered or a name repeats; "
                                                        "not all properties are read");
}

CVisual* CGorboEyeGlowMeshArchtype::MakeVisual() const
{
    auto* glow = new CGorboEyeGlowMesh();
    // Init returns 0 for success, so any other value discards the half-made mesh and the caller
    // gets null.
    if (glow->Init(*this) != 0)
    {
        delete glow;
        return nullptr;
    }
    return glow;
}

// ---- mesh ----

CGorboEyeGlowMesh::~CGorboEyeGlowMesh() = default;

uint32_t CGorboEyeGlowMesh::Init(const CGorboEyeGlowMeshArchtype& archetype)
{
    const uint32_t result = CMesh::Init(archetype);
    if (result != 0)
        return result;
    // The pointer is kept, not a copy, so the archetype must outlive the mesh. TurnOff and
    // FlashToOff read the debug lock through it at the time of each call.
    mpGlowArchetype = &archetype;
    SetShaderAnimTimeScale(0.0f);
    if (archetype.mbDebugLockUVAtEnd)
    {
        _setUVRatio(1.0f);
        meState = kOn;
    }
    else
    {
        // The shader animation starts dark whatever the mesh held.
        mfUVRatio = 0.0f;
        // Called directly because _setUVRatio(0) would return early: the line above has just made
        // the cached ratio 0.
        SetShaderAnimTimePercent(0.0f);
        meState = kOff;
    }
    // The default of 0.5 s gives phases of 0.5 * 0.3333 = 0.16665 s. The length is worked out
    // once, so a later change to the archetype's duration does not reach this mesh.
    mfPhaseLength = archetype.mfFlashDuration * kEyeGlowPhaseShare;
    return 0;
}

void CGorboEyeGlowMesh::TurnOn()
{
    // Only the lit state returns here, so a call during a flash cancels it and lights the eyes.
    // The phase and clock it leaves behind are reset by the next FlashToOff.
    if (meState == kOn)
        return;
    _setUVRatio(1.0f);
    meState = kOn;
}

void CGorboEyeGlowMesh::TurnOff()
{
    if ((mpGlowArchetype && mpGlowArchetype->mbDebugLockUVAtEnd) || meState == kFlashingToOff)
        return;
    _setUVRatio(0.0f);
    meState = kOff;
}

void CGorboEyeGlowMesh::FlashToOff()
{
    if ((mpGlowArchetype && mpGlowArchetype->mbDebugLockUVAtEnd) || meState == kFlashingToOff)
        return;
    // From kOff the ratio is already 0, so only a lit mesh has to be darkened before the first
    // phase.
    if (meState == kOn)
        _setUVRatio(0.0f);
    meState = kFlashingToOff;
    miFlashPhase = 0;
    mfFlashClock = 0.0f;
}

void CGorboEyeGlowMesh::PreRenderUpdate(float dt)
{
    CMesh::PreRenderUpdate(dt);
    if (meState == kFlashingToOff)
        _updateFlash(dt);
}

void CGorboEyeGlowMesh::_updateFlash(float dt)
{
    // Time past the end of a phase is dropped, and the call that ends a phase still sets that
    // phase's ratio. With phases of 0.16665 s and a dt of 0.1, each phase takes two calls: dark on
    // calls 1 and 2, lit on 3 and 4, dark on 5 and 6, and kOff at the end of call 6.
    mfFlashClock += dt;
    switch (miFlashPhase)
    {
        case 0:
            if (mfFlashClock >= mfPhaseLength)
            {
                miFlashPhase = 1;
                mfFlashClock = 0.0f;
            }
            _setUVRatio(0.0f);
            break;
        case 1:
            if (mfFlashClock >= mfPhaseLength)
            {
                miFlashPhase = 2;
                mfFlashClock = 0.0f;
            }
            _setUVRatio(1.0f);
            break;
        default:
            if (mfFlashClock >= mfPhaseLength)
            {
                miFlashPhase = 0;
                mfFlashClock = 0.0f;
                meState = kOff;
            }
            _setUVRatio(0.0f);
            break;
    }
}

void CGorboEyeGlowMesh::_setUVRatio(float ratio)
{
    // An exact float comparison is enough here, since the callers pass just 0.0f and 1.0f.
    if (ratio == mfUVRatio)
        return;
    mfUVRatio = ratio;
    SetShaderAnimTimePercent(ratio);
}
