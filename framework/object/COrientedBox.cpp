/*
 * Turns the "Matrix" of a level record into an oriented box in world space. The property list
 * writes the value into a static shared by all boxes, and _onPostStuff then checks it, runs the
 * base class step and converts it into the object's own mBox. The conversion is done at once,
 * because a later record may overwrite the static.
 */
#include "framework/object/COrientedBox.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(COrientedBox, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(COrientedBox)
Qorv::Matrix4 COrientedBox::sMatrix = Qorv::Matrix4::IDENTITY;

COrientedBox::COrientedBox() = default;

void COrientedBox::InitPropertyList()
{
    using Qorv::MatrixProperty;
    sPropertyList.AddNewPropertyAt(MatrixProperty::kTypeId, "Matrix", &sMatrix);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("COrientedBox", "a property type is not registered or a name repeats; not all "
                                           "properties are read");
}

COrientedBox::~COrientedBox() = default;

uint32_t COrientedBox::_onPostStuff()
{
    // Tested before the base class step, so a refused record never reaches it. A NaN length would
    // also fail the greater-than-zero tests below and pass for a flat box.
    if (!Qorv::AllFinite(sMatrix.m, 16))
    {
        Qorv::Log::Warning("COrientedBox", "\"%s\": its \"Matrix\" is not finite; not placed",
                           CObjectStreamLink::GetCurrentName());
        // The static outlives this record, so bad values left in it could reach a later box.
        sMatrix = Qorv::Matrix4::IDENTITY;
        return static_cast<uint32_t>(-1);
    }
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Vector3 scale;
    Qorv::MatrixExtractScale(scale, sMatrix);
    if (scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f)
    {
        Qorv::MatrixToOrientedBox(mBox, sMatrix);
        return 0;
    }
    // A flat box keeps a zero axis where its matrix has one, instead of an
    // axis divided by zero.
    Qorv::Log::Warning("COrientedBox", "%s is placed with a zero axis", GetName());
    const float lengths[3] = {scale.x, scale.y, scale.z};
    mBox.mCenter = Qorv::Vector3(sMatrix(3, 0), sMatrix(3, 1), sMatrix(3, 2));
    // The row lengths are full edge lengths: a scale of (4, 2, 0) gives half extents of (2, 1, 0).
    mBox.mHalfExtents = scale * 0.5f;
    for (int i = 0; i < 3; ++i)
    {
        // A row (4, 0, 0) has length 4, inverse 0.25 and axis (1, 0, 0); a row of length 0 gets
        // factor 0 and so a zero axis.
        const float inverse = lengths[i] > 0.0f ? 1.0f / lengths[i] : 0.0f;
        mBox.mAxes[i] = Qorv::Vector3(sMatrix(i, 0), sMatrix(i, 1), sMatrix(i, 2)) * inverse;
    }
    return 0;
}
