#pragma once
// An animation node whose pose comes from a ragdoll. Activated, it finds the
// ragdoll its owner made for the same graphics object, starts it from the
// animated joints, steps it once per tree update and poses a 17-transform
// skeleton from its particles: the torso follows the ragdoll's body matrix,
// each limb segment is turned towards its next joint. When the owner asks
// for a freeze the last pose is kept and the ragdoll let go.
//
// Bind data is class-wide: the first model that activates a node fills it,
// and every model that can ragdoll is taken to share that bind pose.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimPose.h"

class CRagDoll;

namespace Qorv {

class AnimTree;
class GfxObject;
class RenderObject;

class AnimNodeRagDoll : public AnimNode
{
public:
    static constexpr unsigned int kPoseEntries = 17;
    static constexpr unsigned int kRagDollJoints = 12;
    static constexpr unsigned int kNonRagDollEntries = 4;

    static const int suParent[kPoseEntries];
    static const unsigned int suPoseEntryByRagDollJoint[kRagDollJoints];
    static const unsigned int suNonRagDollPoseEntry[kNonRagDollEntries];

    static Matrix4 saInverseBindMatrices[kPoseEntries];
    static Matrix4 saBindMatrices[kPoseEntries];
    static uint32_t suBindMatrixFlag;
    static bool sbHasSavedBindMatrices;
    static float safNonRagDollBlend[kNonRagDollEntries];

    static Memory::Token sMemoryToken;
    QORV_TOKEN_NEW(&sMemoryToken)

    // A node for the tree, owned by whoever holds it; null when memory runs out.
    static AnimNode* CreateRagDollNode(AnimTree* tree, GfxObject* object, unsigned int options);

    // The first matrix given for an entry wins; entries beyond the skeleton are ignored.
    static void AddBindMatrix(unsigned int entry, const Matrix4& inverseBind);
    static void SaveNonRagDollConstructionInfo();
    // Forgets the class-wide bind data (a new run).
    static void ClearBindData();

    ~AnimNodeRagDoll() override = default;

    void Update() override;
    // Offset 0, 17 keyframes: the saved pose after a freeze, else the ragdoll's.
    void Pose(AnimPose* pose) override;
    void Activate(bool on) override;

    // Nothing when the owner made no ragdoll for this graphics object.
    void ActivateRagDoll();
    void DeactivateRagDoll();

    CRagDoll* GetRagDoll() const { return mpRagDoll; }
    bool UsesSavedPose() const { return mbUseSavedPose; }

private:
    AnimNodeRagDoll(AnimTree* tree, GfxObject* object);

    void InitAnim();
    void SaveBindMatrices();
    void InitRagDoll();
    void SetRagDollFromAnimPose();
    void GetCurrentPoseJointPositionWorld(RenderObject* object, unsigned int entry, Vector3& out) const;
    static void GetBindPoseJointPosition(unsigned int entry, Vector3& out);
    void CalcJointPositionsFromRagDoll(Vector3* joints) const;
    static void ConstructNonRagDollJoints(Vector3* joints);
    static void CalcRotatedTransforms(const Vector3& child, const Vector3& parent, const Matrix4& childLocal,
                                      Matrix4& parentLocal, Matrix4& childAccumulated, Matrix4& parentAccumulated);
    void SetAnimPoseFromRagDoll(AnimKeyframe* keyframes) const;
    void FreezePose();

    AnimKeyframe maSavedPose[kPoseEntries];
    GfxObject* mpGfx;
    CRagDoll* mpRagDoll = nullptr;
    bool mbAnimInitialised = false;
    bool mbUseSavedPose = false;
};

} // namespace Qorv
