#pragma once
// The geometry effect archetype: a one-component definition whose component
// shows a graphics object, moving and spinning it with the common curves.
// "Geometry Object" belongs to the archetype; the other properties pass
// through a staging record of the class that is never reset (an omitted
// property keeps the previous geometry archetype's value).
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/effect/CSimpleEffectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class RenderObject;
}

class CSimpleGeomEffectArchetype : public CSimpleEffectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CSimpleGeomEffectArchetype)
    ~CSimpleGeomEffectArchetype() override;

    struct SStaging
    {
        Qorv::Vector3 mLocalOrigin;
        float mfStartTime = 0.0f;
        bool mbCameraFacing = false;
        bool mbDirectionWorldRelative = false;
        Qorv::Vector3 mEmitterDirection;
        bool mbRotationAxisWorldRelative = false;
        Qorv::Vector3 mEmitterRotationAxis;
    };
    static SStaging sStaging;

    QORV_CLASS_PROPERTY_LIST(CSimpleGeomEffectArchetype)

    Qorv::RenderObject* mpGeometryObject = nullptr; // "Geometry Object" (not owned)

protected:
    // 0, or -1 when the common step fails or no graphics object is named.
    uint32_t _onPostStuff() override;
};
