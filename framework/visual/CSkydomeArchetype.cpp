/*
 * Loads, turns and draws the sky domes around the camera. _onPostStuff counts the domes and binds
 * each one to its own matrix, Update advances the angles, and Render rewrites the matrices for the
 * current camera and draws. Update and Render do nothing until that count has been made.
 */
#include "framework/visual/CSkydomeArchetype.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/camera/LCamera.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CSkydomeArchetype, CNamedObject)
QORV_SHARED_DEFINITION(CSkydomeArchetype)
QORV_REGISTER_PROPERTY_LIST(CSkydomeArchetype)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSkydomeArchetype::InitPropertyList()
{
    static const char* const kDomes[kMaxDomes] = {"Sky Dome 0", "Sky Dome 1", "Sky Dome 2", "Sky Dome 3", "Sky Dome 4"};
    static const char* const kRates[kMaxDomes] = {"Sky Dome 0 Rotate Rate", "Sky Dome 1 Rotate Rate",
                                                  "Sky Dome 2 Rotate Rate", "Sky Dome 3 Rotate Rate",
                                                  "Sky Dome 4 Rotate Rate"};
    for (unsigned int i = 0; i < kMaxDomes; ++i)
    {
        // The slots are array elements, so each offset is the array's start plus i elements.
        sPropertyList.AddNewAssetProperty(
            kDomes[i], offsetof(CSkydomeArchetype, mapDomes) + i * sizeof(Qorv::RenderObject*), "RENDEROB");
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, kRates[i],
                                     offsetof(CSkydomeArchetype, mafRotateRates) + i * sizeof(float));
    }
}
#pragma GCC diagnostic pop

CSkydomeArchetype::CSkydomeArchetype()
{
    for (Qorv::Matrix4& matrix : maMatrices)
        matrix = Qorv::Matrix4::IDENTITY;
}

CSkydomeArchetype::~CSkydomeArchetype() = default;

uint32_t CSkydomeArchetype::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    muDomeCount = 0;
    // With slots 0, 1 and 3 filled the count is 2, and slot 3 is neither turned nor drawn.
    while (muDomeCount < kMaxDomes && mapDomes[muDomeCount])
    {
        // Binds by address, so Render need only write the matrix and not set it again.
        mapDomes[muDomeCount]->SetMatrix(&maMatrices[muDomeCount]);
        mapDomes[muDomeCount]->SetRenderFlags(kDomeRenderFlags);
        ++muDomeCount;
    }
    return 0;
}

void CSkydomeArchetype::Update(float dt)
{
    // Angles are in degrees and do not wrap: a rate of 2 over 60 seconds adds 120.
    for (unsigned int i = 0; i < muDomeCount; ++i)
        mafAngles[i] += dt * mafRotateRates[i];
}

void CSkydomeArchetype::Render(LCamera& camera)
{
    const Qorv::Vector3& eye = camera.GetEngineCamera()->GetPosition();
    for (unsigned int i = 0; i < muDomeCount; ++i)
    {
        Qorv::Matrix4& matrix = maMatrices[i];
        // A dome with rate 0 keeps the identity rotation from the constructor. The others are
        // rebuilt from the full angle, so rounding errors do not build up in the matrix; the
        // factor converts degrees to radians, 90 to about 1.5708.
        if (mafRotateRates[i] != 0.0f)
            Qorv::MatrixRotateY(matrix, mafAngles[i] * 0.017453292f);
        // Row 3 is the translation. Moving with the eye keeps the dome at a constant distance, and
        // setting it after the rotation keeps the position whatever the rotation writes.
        matrix(3, 0) = eye.x;
        matrix(3, 1) = eye.y;
        matrix(3, 2) = eye.z;
        mapDomes[i]->Render();
        // Flushed once per dome: without a depth test the draw order decides what shows, so higher
        // slots paint over lower ones.
        Qorv::MeshRenderer::RenderQueued(Qorv::MeshRenderer::kMaskOpaque | Qorv::MeshRenderer::kMaskTransparent |
                                             Qorv::MeshRenderer::kMaskRenderedAfter,
                                         Qorv::MeshRenderer::ObjectLoop);
    }
}
