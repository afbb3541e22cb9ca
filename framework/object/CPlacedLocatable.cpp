/*
 * Carries an object's placement from loading to initialisation through one shared static matrix.
 * The property list fills the static, _onPostStuff checks it and stores a copy under the object's
 * address, and _onInit brings that copy back. Subclasses read the result through StuffedMatrixCopy
 * or StuffedMatrixBreakdown during those two steps.
 */
#include "framework/object/CPlacedLocatable.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

namespace {

Qorv::PropertyList sPlacedLocatableList;

} // namespace

QORV_DEFINE_RUNTIME_CLASS(CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST_OF(CPlacedLocatable, sPlacedLocatableList)
Qorv::Matrix4 CPlacedLocatable::sMatrix;

void CPlacedLocatable::InitPropertyList()
{
    sPlacedLocatableList.AddNewPropertyAt(Qorv::MatrixProperty::kTypeId, "Matrix", &sMatrix);
}

CPlacedLocatable::~CPlacedLocatable() = default;

void* CPlacedLocatable::GetAs(const void* classInfo)
{
    // With two base classes, the object and its CLocatable part can have different addresses. Each
    // branch must return the pointer of the part that matched, since callers such as
    // ObjectReferenceAs cast the void pointer straight to the requested type.
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* named = CNamedObject::GetAs(classInfo))
        return named;
    return CLocatable::GetAs(classInfo);
}

void CPlacedLocatable::StuffedMatrixCopy(Qorv::Matrix4& out)
{
    out = sMatrix;
}

bool CPlacedLocatable::StuffedMatrixBreakdown(Qorv::Vector3& translation, Qorv::Vector3& scale, Qorv::Quat& rotation)
{
    Qorv::MatrixBreakdown(translation, scale, rotation, sMatrix);
    return true;
}

// Later records overwrite the shared matrix: keep this object's placement until its init.
uint32_t CPlacedLocatable::_onPostStuff()
{
    // A NaN or infinite placement would spread into everything placed from it;
    // the shared matrix is reset so that it cannot carry into the next record.
    if (!Qorv::AllFinite(sMatrix.m, 16))
    {
        Qorv::Log::Warning("CPlacedLocatable", "\"%s\": its \"Matrix\" is not finite; not placed",
                           CObjectStreamLink::GetCurrentName());
        sMatrix = Qorv::Matrix4::IDENTITY;
        return static_cast<uint32_t>(-1);
    }
    // The base class step runs first, so an object that it rejects leaves no saved matrix behind.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    CObjectStreamLink::RegisterInitStruct(this, &sMatrix, sizeof(sMatrix));
    return 0;
}

uint32_t CPlacedLocatable::_onInit()
{
    // A subclass must run this step before it reads sMatrix; until then the static holds whatever
    // the last user left there.
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // The flag is tested first, so an object made outside stream initialisation never asks the
    // registry. It gets the identity, as does a level object with no saved copy, which also clears
    // another object's placement from the static.
    if (!sbInitObjectsFromStream || !CObjectStreamLink::RestoreInitStruct(this, &sMatrix, sizeof(sMatrix)))
        sMatrix = Qorv::Matrix4::IDENTITY;
    return 0;
}
