#pragma once
// Least mesh: a locatable with a stored pose and no graphics object, so it has
// no bones yet. The full mesh (levels of detail, drawing, bones) replaces it.
#include "engine/core/Quat.h"
#include "engine/core/Vector3.h"
#include "framework/CLocatable.h"

namespace Qorv {
struct Matrix4;
}

class CMesh : public CLocatable
{
public:
    CMesh() = default;
    ~CMesh();

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPosition = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRotation = rot; }

    // Transform index of the bone id; negative when absent (always, without a graphics object).
    int GetBoneIndex(int boneId) const;
    // World matrix of a transform; nothing is written without a graphics object.
    void GetBoneMatrix(int index, Qorv::Matrix4& out) const;

private:
    Qorv::Vector3 mPosition;
    Qorv::Quat mRotation;
};
