#pragma once
// A named point of the level: a stored position and rotation that level
// designers place as a reference and controllers may move.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

class CLocator : public CPlacedLocatable
{
public:
    CLocator() = default;

    QORV_PLACEABLE_CLASS(CLocator)
    ~CLocator() override;

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPosition = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRotation = rot; }

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRotation{0.0f, 0.0f, 0.0f, 1.0f};
};
