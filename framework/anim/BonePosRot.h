#pragma once
// The world placement of one bone of an animated model, from its bone matrix.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"

class CAnimObject;

// boneIndex is a transform index (CMesh::GetBoneIndex). Without a model or a
// drawn level holding that transform: the origin and no rotation.
void _getBonePosRot(CAnimObject* object, int boneIndex, Qorv::Vector3& position, Qorv::Quat& rotation);
