/*
 * Turns ragdoll particles into keyframes for an animation tree. Activation collects the shared
 * bind matrices, looks up the ragdoll by graphics object and places its particles on the animated
 * joints; from then on Update steps it and Pose converts its particles to local transforms. The
 * conversion moves the joints into body space, rebuilds the bind pose from parent to child and
 * then swings each limb parent towards its child. A freeze stores the last result in maSavedPose,
 * which Pose plays back until a ragdoll is attached again.
 */
#include "engine/collision/ragdoll/AnimNodeRagDoll.h"

#include <cmath>

#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"

namespace Qorv {

// Each parent has a lower index than its child. The single ascending passes in
// SetAnimPoseFromRagDoll rely on this, so a new entry must come after its parent.
const int AnimNodeRagDoll::suParent[kPoseEntries] = {-1, 0, 1, 2, 3, 3, 5, 6, 3, 8, 9, 1, 11, 12, 1, 14, 15};
// Indexed by ragdoll particle: particles 0 to 2 drive entries 11 to 13, and particles 6 to 8 drive
// entries 5 to 7. The order must match the particle table of CRagDoll.
const unsigned int AnimNodeRagDoll::suPoseEntryByRagDollJoint[kRagDollJoints] = {11, 12, 13, 14, 15, 16,
                                                                                 5,  6,  7,  8,  9,  10};
// Entries along the torso that have no particle; their positions are blended between shoulders and
// hips.
const unsigned int AnimNodeRagDoll::suNonRagDollPoseEntry[kNonRagDollEntries] = {1, 2, 3, 4};

Matrix4 AnimNodeRagDoll::saInverseBindMatrices[kPoseEntries];
Matrix4 AnimNodeRagDoll::saBindMatrices[kPoseEntries];
// Bit e is set once entry e has both its matrices; hasBind reads it.
uint32_t AnimNodeRagDoll::suBindMatrixFlag = 0;
bool AnimNodeRagDoll::sbHasSavedBindMatrices = false;
// One weight for each entry of suNonRagDollPoseEntry: 0 lies at the shoulders' midpoint, 1 at the
// hips' midpoint.
float AnimNodeRagDoll::safNonRagDollBlend[kNonRagDollEntries] = {};
Memory::Token AnimNodeRagDoll::sMemoryToken(Memory::kScope, "AnimNodeRagDoll", Memory::kCategoryNone, 0);

namespace {

constexpr float kMinDirection = 1e-6f;

bool hasBind(unsigned int entry)
{
    return (AnimNodeRagDoll::suBindMatrixFlag >> entry) & 1u;
}

Vector3 rowOf(const Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2));
}

float lengthOf(const Vector3& v)
{
    return std::sqrt(Dot(v, v));
}

// Rotation rows transposed, translation -t * R^T.
void rigidInverse(Matrix4& out, const Matrix4& m)
{
    // Holds only for a rotation plus translation, because a transpose does not undo scale. out
    // must be a different matrix from m, since it is overwritten before m is read.
    out = Matrix4::IDENTITY;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = m(c, r);
    const Vector3 t = rowOf(m, 3);
    for (int c = 0; c < 3; ++c)
        out(3, c) = -(t.x * out(0, c) + t.y * out(1, c) + t.z * out(2, c));
}

// Whether the pose entry is one the aiming pass leaves alone: the torso chain
// and the entries of the body particles.
bool keepsBindAim(unsigned int entry)
{
    // The entries left over are 6, 7, 9, 10, 12, 13, 15 and 16, the outer limb joints. Each of
    // them turns its parent, so 5, 8, 11 and 14 still get rotated, but as parents.
    return entry <= 5 || entry == 8 || entry == 11 || entry == 14;
}

} // namespace

AnimNodeRagDoll::AnimNodeRagDoll(AnimTree* tree, GfxObject* object) : AnimNode(tree), mpGfx(object)
{}

AnimNode* AnimNodeRagDoll::CreateRagDollNode(AnimTree* tree, GfxObject* object, unsigned int)
{
    if (!tree)
        return nullptr;
    return new AnimNodeRagDoll(tree, object);
}

// Keeps the given inverse and derives the forward bind matrix from it. The range test must stay
// ahead of hasBind, because shifting the 32-bit flag word by 32 or more is undefined.
void AnimNodeRagDoll::AddBindMatrix(unsigned int entry, const Matrix4& inverseBind)
{
    // Mesh data names the entries: one beyond the skeleton would write past the tables.
    if (entry >= kPoseEntries || hasBind(entry))
        return;
    saInverseBindMatrices[entry] = inverseBind;
    rigidInverse(saBindMatrices[entry], inverseBind);
    suBindMatrixFlag |= 1u << entry;
}

// Projects the bind position of each torso entry onto the line from shoulders to hips. With
// shoulders at height 1.6, hips at 1.0 and an entry at 1.3, the blend is 0.3 * 0.6 / 0.36 = 0.5.
// Nothing clamps it, so an entry above the shoulders gets a negative weight.
void AnimNodeRagDoll::SaveNonRagDollConstructionInfo()
{
    const Vector3 shoulders = (rowOf(saBindMatrices[5], 3) + rowOf(saBindMatrices[8], 3)) * 0.5f;
    const Vector3 hips = (rowOf(saBindMatrices[11], 3) + rowOf(saBindMatrices[14], 3)) * 0.5f;
    const Vector3 d = shoulders - hips;
    const float lengthSq = Dot(d, d);
    for (unsigned int i = 0; i < kNonRagDollEntries; ++i)
    {
        const Vector3 p = rowOf(saBindMatrices[suNonRagDollPoseEntry[i]], 3);
        safNonRagDollBlend[i] = lengthSq > 0.0f ? Dot(shoulders - p, d) / lengthSq : 0.0f;
    }
}

void AnimNodeRagDoll::ClearBindData()
{
    // With the bits cleared, hasBind reports no entry and AddBindMatrix accepts them all again, so
    // the old matrices can stay in place. The blends have no such flag and are reset one by one.
    suBindMatrixFlag = 0;
    sbHasSavedBindMatrices = false;
    for (float& blend : safNonRagDollBlend)
        blend = 0.0f;
}

void AnimNodeRagDoll::InitAnim()
{
    // Set before the work, so a node searches its meshes once even when they yield nothing.
    mbAnimInitialised = true;
    if (sbHasSavedBindMatrices)
        return;
    SaveBindMatrices();
    // A model without bind data leaves the tables to the next one.
    sbHasSavedBindMatrices = suBindMatrixFlag != 0;
}

void AnimNodeRagDoll::SaveBindMatrices()
{
    const RenderObject* object = mpGfx ? mpGfx->mapLods[0].get() : nullptr;
    const unsigned int instances = object ? object->GetNumMeshInstances() : 0;
    for (unsigned int i = 0; i < instances; ++i)
    {
        const MeshInstance* instance = object->GetMeshInstance(i);
        const Mesh* mesh = instance ? instance->GetMesh() : nullptr;
        if (!mesh || !(mesh->GetFlags() & Mesh::kFlagSkinned))
            continue;
        const Matrix4* matrices = mesh->GetBoneMatrices();
        const uint32_t* transforms = mesh->GetBoneTransformIndices();
        if (!matrices || !transforms)
            continue;
        // A mesh numbers its bones on its own; the index table translates each one to a pose
        // entry. Several skinned meshes may together fill the skeleton.
        for (uint32_t bone = 0; bone < mesh->GetBoneCount(); ++bone)
            AddBindMatrix(transforms[bone], matrices[bone]);
    }
    // Must follow the loop, since the blends are measured from entries 5, 8, 11 and 14.
    SaveNonRagDollConstructionInfo();
}

void AnimNodeRagDoll::Activate(bool on)
{
    AnimNode::Activate(on);
    if (on)
    {
        // Bind data has to be in place before ActivateRagDoll, because InitRagDoll measures the
        // body height from it.
        if (!mbAnimInitialised)
            InitAnim();
        if (!mpRagDoll)
            ActivateRagDoll();
    }
    else if (mpRagDoll)
        DeactivateRagDoll();
}

void AnimNodeRagDoll::ActivateRagDoll()
{
    CRagDoll* ragdoll = CRagDoll::FindRagDoll(mpGfx);
    if (!ragdoll)
        return; // keeps posing what it posed before
    // Stored before InitRagDoll, which works through this member.
    mpRagDoll = ragdoll;
    InitRagDoll();
    mpRagDoll->SetNodeActive(true);
    // Lets Pose leave an earlier frozen pose and read the ragdoll again.
    mbUseSavedPose = false;
}

// Only lets go of the ragdoll; the node does not delete it.
void AnimNodeRagDoll::DeactivateRagDoll()
{
    if (!mpRagDoll)
        return;
    mpRagDoll->SetNodeActive(false);
    mpRagDoll = nullptr;
}

void AnimNodeRagDoll::InitRagDoll()
{
    Vector3 joints[4];
    // In the argument order of CalcBodyPositionFromJoints: two hips, then two shoulders.
    const unsigned int bodyEntries[4] = {14, 11, 5, 8};
    for (unsigned int i = 0; i < 4; ++i)
        GetBindPoseJointPosition(bodyEntries[i], joints[i]);
    Vector3 body;
    CRagDoll::CalcBodyPositionFromJoints(body, &joints[0], &joints[1], &joints[2], &joints[3]);
    // Given before the step below, because the ragdoll sets its body matrix origin this far down
    // the spine from the torso centre.
    mpRagDoll->SetBindPoseBodyHeight(body.y);
    mpRagDoll->EarlyUpdate();
    SetRagDollFromAnimPose();
    mpRagDoll->Update();
}

void AnimNodeRagDoll::SetRagDollFromAnimPose()
{
    RenderObject* object = mpGfx ? mpGfx->mapLods[0].get() : nullptr;
    for (unsigned int joint = 0; joint < kRagDollJoints; ++joint)
    {
        Vector3 position;
        GetCurrentPoseJointPositionWorld(object, suPoseEntryByRagDollJoint[joint], position);
        // The final true stops the particle, so the ragdoll starts from the animated joints at
        // rest.
        mpRagDoll->SetParticlePosition(joint, position, true);
    }
}

void AnimNodeRagDoll::GetCurrentPoseJointPositionWorld(RenderObject* object, unsigned int entry, Vector3& out) const
{
    if (!object)
    {
        out = Vector3();
        return;
    }
    Matrix4 world;
    object->ComputeWorldMatrix(entry, world);
    out = rowOf(world, 3);
}

void AnimNodeRagDoll::GetBindPoseJointPosition(unsigned int entry, Vector3& out)
{
    out = rowOf(saBindMatrices[entry], 3);
}

void AnimNodeRagDoll::Update()
{
    if (!mpRagDoll)
        return;
    mpRagDoll->EarlyUpdate();
    mpRagDoll->Update();
    if (mpRagDoll->IsFreezeRequested())
    {
        // The pose must be saved first: FreezePose still reads the ragdoll that DeactivateRagDoll
        // lets go. Checking after the step makes the frozen pose include it.
        FreezePose();
        DeactivateRagDoll();
    }
}

void AnimNodeRagDoll::Pose(AnimPose* pose)
{
    if (!pose || !pose->SetRange(0, kPoseEntries))
        return;
    AnimKeyframe* keyframes = pose->GetKeyframes();
    if (mbUseSavedPose || !mpRagDoll)
    {
        for (unsigned int e = 0; e < kPoseEntries; ++e)
            keyframes[e] = maSavedPose[e];
        return;
    }
    SetAnimPoseFromRagDoll(keyframes);
}

void AnimNodeRagDoll::ConstructNonRagDollJoints(Vector3* joints)
{
    // Reads only entries 5, 8, 11 and 14 and writes only 1 to 4, so the particle positions must
    // already be filled in but the loop order does not matter.
    const Vector3 shoulders = (joints[5] + joints[8]) * 0.5f;
    const Vector3 hips = (joints[11] + joints[14]) * 0.5f;
    for (unsigned int i = 0; i < kNonRagDollEntries; ++i)
    {
        const float blend = safNonRagDollBlend[i];
        joints[suNonRagDollPoseEntry[i]] = shoulders * (1.0f - blend) + hips * blend;
    }
}

void AnimNodeRagDoll::CalcJointPositionsFromRagDoll(Vector3* joints) const
{
    for (unsigned int joint = 0; joint < kRagDollJoints; ++joint)
        joints[suPoseEntryByRagDollJoint[joint]] = mpRagDoll->GetParticlePosition(joint);
    ConstructNonRagDollJoints(joints);
    Matrix4 toBody;
    // Undoing the body matrix brings the world positions into the space of the bind matrices, so
    // the pose holds no world placement.
    rigidInverse(toBody, mpRagDoll->GetBodyMatrix());
    for (unsigned int e = 0; e < kPoseEntries; ++e)
    {
        if (hasBind(e))
            MatrixTransformPoint(joints[e], joints[e], toBody);
        else
            joints[e] = Vector3();
    }
}

// Swings the parent so that the child's bind offset points at the child's particle. Bone lengths
// stay those of the bind pose; only the direction is taken from the particles.
void AnimNodeRagDoll::CalcRotatedTransforms(const Vector3& child, const Vector3& parent, const Matrix4& childLocal,
                                            Matrix4& parentLocal, Matrix4& childAccumulated, Matrix4& parentAccumulated)
{
    Vector3 b = rowOf(childLocal, 3);
    const float bLength = lengthOf(b);
    // A child sitting on its parent gives no direction to turn, so the matrices stay as they were.
    if (bLength <= kMinDirection)
        return;
    b = b * (1.0f / bLength);
    Vector3 c = child - parent;
    if (c == Vector3())
        c = Vector3(0, 0, 1);
    const float cLength = lengthOf(c);
    if (cLength <= kMinDirection)
        return;
    c = c * (1.0f / cLength);
    // Into the parent's frame: the transpose of its rotation.
    const Vector3 local(Dot(c, rowOf(parentAccumulated, 0)), Dot(c, rowOf(parentAccumulated, 1)),
                        Dot(c, rowOf(parentAccumulated, 2)));
    const Vector3 axis = Cross(b, local);
    float x = axis.x, y = axis.y, z = axis.z;
    // Half-angle trick: the cross product with w = cosine + 1 is, once normalised, the shortest
    // turn from b to local. For b = (1,0,0) and local = (0,1,0) it gives z = w = 0.707, a quarter
    // turn about Z. Exactly opposite directions make all four values 0, and q then stays the
    // identity.
    float w = Dot(b, local) + lengthOf(b) * lengthOf(local);
    const float norm = std::sqrt(x * x + y * y + z * z + w * w);
    if (norm > 0.0f)
    {
        x /= norm;
        y /= norm;
        z /= norm;
        w /= norm;
    }
    Matrix4 q = Matrix4::IDENTITY;
    if (norm > 0.0f)
    {
        q = Matrix4(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0, 2 * (x * y - w * z),
                    1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0, 2 * (x * z + w * y), 2 * (y * z - w * x),
                    1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1);
    }
    // Multiplying q on the left turns the parent about its own origin and leaves its translation
    // alone. The same q goes into the local and the accumulated matrix to keep them in agreement.
    MatrixMult(parentLocal, q, parentLocal);
    MatrixMult(parentAccumulated, q, parentAccumulated);
    // The child's frame is refreshed because it is the parent in the next call along the limb.
    MatrixMult(childAccumulated, childLocal, parentAccumulated);
}

void AnimNodeRagDoll::SetAnimPoseFromRagDoll(AnimKeyframe* keyframes) const
{
    Vector3 joints[kPoseEntries];
    CalcJointPositionsFromRagDoll(joints);
    Matrix4 local[kPoseEntries];
    Matrix4 accumulated[kPoseEntries];
    local[0] = accumulated[0] = Matrix4::IDENTITY;
    for (unsigned int e = 1; e < kPoseEntries; ++e)
    {
        if (!hasBind(e))
            continue;
        const int parent = suParent[e];
        // Bind times inverse parent bind gives the offset from the parent. Without a bound parent
        // the whole bind matrix is used, so the entry hangs directly from the body.
        if (parent >= 0 && hasBind(static_cast<unsigned int>(parent)))
        {
            MatrixMult(local[e], saBindMatrices[e], saInverseBindMatrices[parent]);
            MatrixMult(accumulated[e], local[e], accumulated[parent]);
        }
        else
            local[e] = accumulated[e] = saBindMatrices[e];
    }
    // Must run in ascending order: entry 6 turns 5 and refreshes the frame of 6, which entry 7
    // needs to turn 6. The last joint of each limb keeps its bind rotation relative to its parent.
    for (unsigned int e = 1; e < kPoseEntries; ++e)
    {
        if (!hasBind(e) || keepsBindAim(e))
            continue;
        const unsigned int parent = static_cast<unsigned int>(suParent[e]);
        if (!hasBind(parent))
            continue;
        CalcRotatedTransforms(joints[e], joints[parent], local[e], local[parent], accumulated[e], accumulated[parent]);
    }
    for (unsigned int e = 0; e < kPoseEntries; ++e)
    {
        keyframes[e] = AnimKeyframe();
        if (!hasBind(e))
            continue;
        Vector3 scale;
        // The scale is split off and dropped; the keyframe takes position and rotation.
        MatrixBreakdown(keyframes[e].mPosition, scale, keyframes[e].mRotation, local[e]);
    }
}

void AnimNodeRagDoll::FreezePose()
{
    SetAnimPoseFromRagDoll(maSavedPose);
    Quat q;
    mpRagDoll->GetRotForFrozenPose(q);
    AnimKeyframe& root = maSavedPose[1];
    // Entries 2 to 16 all descend from entry 1, so turning its rotation and position turns the
    // whole frozen skeleton.
    root.mRotation = q * root.mRotation;
    QuatTransformVector(root.mPosition, root.mPosition, q);
    mbUseSavedPose = true;
}

} // namespace Qorv
