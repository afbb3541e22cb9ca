#pragma once
// Physics params whose shape is a list of up to eight boxes, each with its own
// offset and rotation, for props a single box fits badly. Box 1 is the base
// block's box ("Box Size" and "Offset"); boxes 2 to 8 have their own
// properties, rotations given in degrees (yaw, pitch, roll) and held in
// radians once read. Bodies are built from it as from any params.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/physics/CPhysicsParams.h"

class CMultipleBoxesPhysicsParams : public CPhysicsParams
{
public:
    static constexpr uint32_t kMaxBoxes = 8;

    CMultipleBoxesPhysicsParams();
    QORV_PLACEABLE_CLASS(CMultipleBoxesPhysicsParams)
    ~CMultipleBoxesPhysicsParams() override;

    // Moves and resizes the boxes of a list this block made; growing more than
    // 1% across x or y stops the list keeping its bounds.
    void ModifyShapeScale(Qorv::PhysicsKit::Shape* shape, const Qorv::Vector3& scale) const override;

    // Box i (0 is the base box): full size, offset and rotation in radians.
    Qorv::Vector3 GetBoxSize(uint32_t box) const;
    Qorv::Vector3 GetBoxOffset(uint32_t box) const;
    Qorv::Vector3 GetBoxRotation(uint32_t box) const;

    QORV_CLASS_PROPERTY_LIST(CMultipleBoxesPhysicsParams)

    int32_t miBoxCount = 1; // "Number of boxes"
    Qorv::Vector3 maOffsets[kMaxBoxes - 1];
    Qorv::Vector3 maSizes[kMaxBoxes - 1];
    Qorv::Vector3 maRotations[kMaxBoxes - 1];

protected:
    uint32_t _onPostStuff() override;
    bool _setupShape(Qorv::PhysicsKit::BodyDesc& desc) const override;
};
