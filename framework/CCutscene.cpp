/*
 * Answers pose queries with the origin and a default rotation, whatever the track index.
 */
#include "framework/CCutscene.h"

#include "engine/core/Quat.h"
#include "engine/core/Vector3.h"

void CCutscene::GetBonePos(unsigned int, Qorv::Vector3& out) const
{
    out = Qorv::Vector3::ZERO;
}

void CCutscene::GetBoneRot(unsigned int, Qorv::Quat& out) const
{
    out = Qorv::Quat();
}
