#pragma once
// Least cutscene: the queries attachments make. It has no animation yet: its
// tracks rest at the origin and it never ends. The full cutscene replaces it.
#include <cstdint>

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

class CCutscene
{
public:
    bool CutsceneHasEnded() const { return (muFlags & kFlagEnded) != 0; }
    // World pose of a track of the current pose.
    void GetBonePos(unsigned int index, Qorv::Vector3& out) const;
    void GetBoneRot(unsigned int index, Qorv::Quat& out) const;

private:
    static constexpr uint32_t kFlagEnded = 0x4;

    uint32_t muFlags = 0;
};
