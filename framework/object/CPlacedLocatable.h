#pragma once
// A named game object with a place in the world, placed by the level data.
// While a placed locatable (or a subclass) runs _onPostStuff or _onInit, the
// shared placement matrix holds that object's own placement: level objects
// get theirs back from the init-struct registry, run-time ones the identity.
#include "engine/core/math/Matrix4.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

class CPlacedLocatable : public CNamedObject, public CLocatable
{
public:
    QORV_RUNTIME_CLASS(CPlacedLocatable)
    ~CPlacedLocatable() override;

    static void StuffedMatrixCopy(Qorv::Matrix4& out);
    // Splits the placement matrix; always true.
    static bool StuffedMatrixBreakdown(Qorv::Vector3& translation, Qorv::Vector3& scale, Qorv::Quat& rotation);

    // Fills the "CPlacedLocatable" property list: "Matrix" into sMatrix.
    static void InitPropertyList();

    // The "Matrix" value of the object being loaded or initialised.
    static Qorv::Matrix4 sMatrix;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
};
