/*
 * Fetches a bone's matrix and splits it into position and rotation, with identity standing in when
 * there is no bone to ask.
 */
#include "framework/anim/BonePosRot.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "framework/anim/CAnimObject.h"

void _getBonePosRot(CAnimObject* object, int boneIndex, Qorv::Vector3& position, Qorv::Quat& rotation)
{
    Qorv::Matrix4 matrix = Qorv::Matrix4::IDENTITY;
    if (object && boneIndex >= 0)
        object->GetBoneMatrix(boneIndex, matrix);
    // Row 3 of the matrix holds the translation.
    position = Qorv::Vector3(matrix(3, 0), matrix(3, 1), matrix(3, 2));
    Qorv::QuatFromMatrix(rotation, matrix);
}
