#pragma once
// A named, invisible oriented box placed by the level: a volume marker taken
// from its placement matrix and found by name in the object registry.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/OrientedBox.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class COrientedBox : public CNamedObject
{
public:
    COrientedBox();
    QORV_PLACEABLE_CLASS(COrientedBox)
    ~COrientedBox() override;

    const Qorv::OrientedBox& GetBox() const { return mBox; }

    static Qorv::Matrix4 sMatrix; // "Matrix" of the box being loaded
    QORV_CLASS_PROPERTY_LIST(COrientedBox)

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::OrientedBox mBox;
};
