/*
 * Simulates a body as twelve particles held together by length, cone and sphere constraints. Init
 * registers the ragdoll in a class-wide list, so it can be found by graphics object, then builds
 * the skeleton and its collider. Each step integrates the particles, updates the body, collides,
 * applies the lasting skeleton constraints followed by those of the current step, and finally
 * judges whether the body has settled. The four torso particles define the body frame, and pushes
 * and spins are applied through them. Outside pushes gather in mStepPushVelocity and mStepSpin
 * until MoveSkeletonFlat uses them up.
 */
#include "engine/collision/ragdoll/RagDoll.h"

#include <cmath>
#include <initializer_list>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/QuatMath.h"
#include "engine/input/DebugControls.h"

using Qorv::Dot;
using Qorv::Vector3;

Qorv::Memory::Token CRagDoll::sMemoryToken(Qorv::Memory::kScope, "CRagDoll", Qorv::Memory::kCategoryNone, 0);
// The first suRagDollCount slots are filled without gaps; FindRagDoll dereferences them without a
// null test.
CRagDoll* CRagDoll::saRagDollList[kMaxRagDolls] = {};
unsigned int CRagDoll::suRagDollCount = 0;
CRagDoll::DebugViewSource CRagDoll::spDebugViewSource = nullptr;

namespace {

constexpr uint32_t kNone = CVerletParticle::kNoParent;

struct SParticleSetup
{
    float radius;
    // The reciprocal of the mass: 0.1 stands for 10 and 0.4 for 2.5, which adds up to 75 for the
    // whole table.
    float inverseMass;
    Vector3 offset;
    // Index of the particle one step nearer the torso, or kNone for hips and shoulders.
    uint32_t parent;
};

// Hips, knees and feet, then shoulders, elbows and hands; offsets from the
// creation position with z sideways.
const SParticleSetup kSkeleton[CRagDoll::kParticles] = {
    {0.2f, 0.1f, Vector3(0, 0.98f, 0.1f), kNone},      {0.16f, 0.133333f, Vector3(0, 0.62f, 0.1f), 0},
    {0.14f, 0.2f, Vector3(0, 0.08f, 0.1f), 1},         {0.2f, 0.1f, Vector3(0, 0.98f, -0.1f), kNone},
    {0.16f, 0.133333f, Vector3(0, 0.62f, -0.1f), 3},   {0.14f, 0.2f, Vector3(0, 0.08f, -0.1f), 4},
    {0.2f, 0.133333f, Vector3(0, 1.6f, 0.19f), kNone}, {0.14f, 0.2f, Vector3(0, 1.6f, 0.53f), 6},
    {0.1f, 0.4f, Vector3(0, 1.37f, 0.53f), 7},         {0.2f, 0.133333f, Vector3(0, 1.6f, -0.19f), kNone},
    {0.14f, 0.2f, Vector3(0, 1.6f, -0.53f), 9},        {0.1f, 0.4f, Vector3(0, 1.37f, -0.53f), 10},
};

struct SBone
{
    uint32_t first;
    uint32_t second;
    float length;
};

// Hips, shoulders and the two 0.62 diagonals brace the torso against shearing. The lengths are
// independent of the starting offsets: the hips start 0.2 apart, but their bone asks for 0.19.
const SBone kBones[14] = {
    {0, 3, 0.19f},  {0, 6, 0.57f}, {0, 1, 0.37f}, {3, 9, 0.57f}, {3, 4, 0.37f},   {6, 9, 0.35f}, {6, 7, 0.34f},
    {9, 10, 0.34f}, {1, 2, 0.54f}, {4, 5, 0.54f}, {7, 8, 0.22f}, {10, 11, 0.22f}, {0, 9, 0.62f}, {3, 6, 0.62f},
};

// Twelve particles form 66 pairs. These 52 are the ones left after the 14 bones, so no pair has
// both a bone and a sphere constraint. A change to kBones needs the matching change here.
const uint8_t kPairs[52][2] = {
    {0, 2}, {0, 4},  {0, 5},  {0, 7},  {0, 8},  {0, 10}, {0, 11}, {1, 3},  {1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 8},
    {1, 9}, {1, 10}, {1, 11}, {2, 3},  {2, 4},  {2, 5},  {2, 6},  {2, 7},  {2, 8},  {2, 9},  {2, 10}, {2, 11}, {3, 5},
    {3, 7}, {3, 8},  {3, 10}, {3, 11}, {4, 6},  {4, 7},  {4, 8},  {4, 9},  {4, 10}, {4, 11}, {5, 6},  {5, 7},  {5, 8},
    {5, 9}, {5, 10}, {5, 11}, {6, 8},  {6, 10}, {6, 11}, {7, 9},  {7, 10}, {7, 11}, {8, 9},  {8, 10}, {8, 11}, {9, 11},
};

struct SCone
{
    uint32_t particle;
    uint32_t base;
    Vector3 axis;
};

// One cone each for the knees, seen from their hips, and the elbows, seen from their shoulders.
const SCone kCones[4] = {
    {1, 0, Vector3(0, -1, 1)},
    {4, 3, Vector3(0, -1, 1)},
    {7, 6, Vector3(1, -1, 1)},
    {10, 9, Vector3(-1, -1, 1)},
};
// The cosine of 60 degrees.
constexpr float kConeCosine = 0.5f;

// Limits on squared movement per step: 0.0025 is a step of 0.05 and 0.0001 a step of 0.01.
constexpr float kSettledStepSq = 0.0025f;
constexpr float kRestStepSq = 0.0001f;
constexpr float kPushShare = 0.6f;
constexpr float kDebugKick = 30.0f;

Vector3 normalisedOrZero(const Vector3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-6f ? v * (1.0f / length) : Vector3();
}

Vector3 rowOf(const Qorv::Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2));
}

void setRow(Qorv::Matrix4& m, int row, const Vector3& v)
{
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
}

} // namespace

void CRagDoll::InitManagement()
{}

void CRagDoll::ShutDownManagement()
{
    // Empties the list without deleting the ragdolls. One destroyed later simply finds no entry to
    // remove.
    for (CRagDoll*& entry : saRagDollList)
        entry = nullptr;
    suRagDollCount = 0;
}

CRagDoll* CRagDoll::CreateRagDoll(const Qorv::GfxObject* gfx, const Vector3& position)
{
    CRagDoll* ragdoll = new CRagDoll();
    if (ragdoll)
        ragdoll->Init(gfx, position);
    return ragdoll;
}

void CRagDoll::DestroyRagDoll(CRagDoll* ragdoll)
{
    // The destructor calls DeInit, which takes the ragdoll off the list.
    delete ragdoll;
}

CRagDoll* CRagDoll::FindRagDoll(const Qorv::GfxObject* gfx)
{
    for (unsigned int i = 0; i < suRagDollCount; ++i)
        if (saRagDollList[i]->mpGfx == gfx)
            return saRagDollList[i];
    return nullptr;
}

// Averages up to three parts: each hip counts as one, the shoulders together as one. Hips at
// height 0.98 and shoulders at 1.6 give (0.98 + 0.98 + 1.6) / 3 = 1.19. Null joints are left out,
// and a lone shoulder counts as the full shoulder part.
void CRagDoll::CalcBodyPositionFromJoints(Vector3& out, const Vector3* hip0, const Vector3* hip1,
                                          const Vector3* shoulder0, const Vector3* shoulder1)
{
    Vector3 sum;
    float parts = 0.0f;
    for (const Vector3* hip : {hip0, hip1})
        if (hip)
        {
            sum += *hip;
            parts += 1.0f;
        }
    if (shoulder0 || shoulder1)
    {
        sum += shoulder0 && shoulder1 ? (*shoulder0 + *shoulder1) * 0.5f : shoulder0 ? *shoulder0 : *shoulder1;
        parts += 1.0f;
    }
    out = parts > 0.0f ? sum * (1.0f / parts) : Vector3();
}

CRagDoll::CRagDoll() = default;

CRagDoll::~CRagDoll()
{
    DeInit();
}

void CRagDoll::Init(const Qorv::GfxObject* gfx, const Vector3& position)
{
    mpGfx = gfx;
    // When the list is full the ragdoll is still built, but FindRagDoll cannot return it.
    if (suRagDollCount < kMaxRagDolls)
        saRagDollList[suRagDollCount++] = this;
    muParticleCount = 0;
    mContext.mfDamping = 0.002f;
    InitSkeleton(position);
    Enable();
}

void CRagDoll::DeInit()
{
    for (unsigned int i = 0; i < suRagDollCount; ++i)
    {
        if (saRagDollList[i] != this)
            continue;
        // Later entries move down one place, which closes the gap and keeps their order.
        for (unsigned int j = i + 1; j < suRagDollCount; ++j)
            saRagDollList[j - 1] = saRagDollList[j];
        saRagDollList[--suRagDollCount] = nullptr;
        break;
    }
    mpGfx = nullptr;
}

void CRagDoll::InitSkeleton(const Vector3& position)
{
    InitSkeletonFlat(position);
}

void CRagDoll::InitSkeletonFlat(const Vector3& position)
{
    // Particles come first, because the bones and pairs read their inverse masses.
    InitSkeletonParticles(position);
    InitSkeletonCones();
    InitSkeletonBones();
    InitSkeletonPairs();
    InitBody(3, 0, 6, 9, 0.35f, 0.19f, 0.57f);
    // Half the longest chain, from a foot over knee, hip, opposite shoulder and elbow to the hand,
    // plus the end radii: 0.14 + 0.1 + 0.5 * 2.09 = 1.285.
    const float radius =
        maParticles[5].mfRadius + maParticles[8].mfRadius + 0.5f * (0.54f + 0.37f + 0.62f + 0.34f + 0.22f);
    // Sets the body frame from the new particles, so the collider below starts at the skeleton.
    UpdateSkeletonFlat();
    mCollider.Initialize(radius, kColliderMaxMotion, maParticles, muParticleCount, &mCollidePool, &mStepAgenda,
                         maBodyParticles, kBodyParticles, &mBodyPinPool);
    mCollider.SetPositionAndRotation(mContext.mFrame);
    mCollider.Enable();
}

void CRagDoll::InitSkeletonParticles(const Vector3& position)
{
    for (unsigned int i = 0; i < kParticles; ++i)
    {
        const SParticleSetup& s = kSkeleton[i];
        maParticles[i].Initialize(s.radius, s.inverseMass, s.parent, position + s.offset, &mContext);
    }
    muParticleCount = kParticles;
}

void CRagDoll::InitSkeletonCones()
{
    for (const SCone& c : kCones)
    {
        CVerletConstraintCone* cone = mConePool.GetNextFree();
        // An exhausted pool ends the set-up quietly, leaving the remaining cones out. Bones and
        // pairs do the same.
        if (!cone)
            return;
        cone->SetUp(c.particle, maBodyParticles[0], maBodyParticles[1], maBodyParticles[2], maBodyParticles[3],
                    maParticles, c.base, c.axis, kConeCosine);
        mSkeletonAgenda.AddConstraint(cone);
    }
}

void CRagDoll::InitSkeletonBones()
{
    for (const SBone& b : kBones)
    {
        CVerletConstraintLength* bone = mLengthPool.GetNextFree();
        if (!bone)
            return;
        bone->SetUp(b.first, b.second, maParticles[b.first].mfInverseMass, maParticles[b.second].mfInverseMass,
                    b.length);
        mSkeletonAgenda.AddConstraint(bone);
    }
}

void CRagDoll::InitSkeletonPairs()
{
    for (const uint8_t* p : kPairs)
    {
        CVerletConstraintSphere* pair = mSpherePool.GetNextFree();
        if (!pair)
            return;
        pair->SetUp(p[0], p[1], maParticles[p[0]].mfInverseMass, maParticles[p[1]].mfInverseMass);
        mSkeletonAgenda.AddConstraint(pair);
    }
}

void CRagDoll::InitBody(unsigned int hip1, unsigned int hip0, unsigned int shoulder0, unsigned int shoulder1,
                        float shoulderWidth, float hipWidth, float torsoSide)
{
    maBodyParticles[0] = hip1;
    maBodyParticles[1] = hip0;
    maBodyParticles[2] = shoulder0;
    maBodyParticles[3] = shoulder1;
    mfHalfShoulderWidth = 0.5f * shoulderWidth;
    mfHalfHipWidth = 0.5f * hipWidth;
    // The torso is a symmetric trapezoid whose sides lean inwards by half the difference in
    // widths. With 0.35, 0.19 and 0.57 the slant is 0.08, the height 0.564 and the stored half
    // 0.282.
    const float slant = 0.5f * shoulderWidth - 0.5f * hipWidth;
    mfHalfTorsoHeight = 0.5f * std::sqrt(torsoSide * torsoSide - slant * slant);
}

void CRagDoll::Update()
{
    MotionUpdate();
}

// Runs one step in a fixed order. Collisions and debug pins must come before the two
// ApplyConstraints calls to act in this step.
void CRagDoll::MotionUpdate()
{
    for (unsigned int i = 0; i < muParticleCount; ++i)
        maParticles[i].IntegrateMotion(Vector3());
    UpdateBody();

    mCollider.MoveBody();
    mCollider.SetPositionAndRotation(mContext.mFrame);
    // Cleared ahead of the loop, so the listener hears only about contacts made in this step.
    mCollider.ClearCollisionStats();
    for (unsigned int i = 0; i < muParticleCount; ++i)
        mCollider.CollideParticle(i);
    if (mCollider.GetParticleCollided() && mpListener)
    {
        const Vector3& normal = mCollider.GetLastParticleCollisionNormal();
        // The minus sign makes the speed positive when the body moves into the surface: normal
        // (0,1,0) with velocity (0,-3,0) reports 3.
        mpListener->RagDollCollided(normal, -Dot(normal, mBodyVelocity));
    }

    DebugUpdate();
    mSkeletonAgenda.ApplyConstraints(maParticles);
    // Applied after the skeleton, so this step's constraints have the last word over the bones.
    mStepAgenda.ApplyConstraints(maParticles);
    UpdateSettled();
    // Comes last because the settling test still compares the current positions with the next
    // ones.
    mContext.AdvancePhase();
}

void CRagDoll::MoveSkeletonFlat(Vector3& bodyPosition)
{
    const Vector3* body[kBodyParticles] = {};
    for (unsigned int i = 0; i < kBodyParticles; ++i)
        if (maBodyParticles[i] != kNone)
            body[i] = &maParticles[maBodyParticles[i]].GetPositionNext();
    // Unassigned body slots stay null, and the average leaves them out.
    CalcBodyPositionFromJoints(bodyPosition, body[0], body[1], body[2], body[3]);

    if (mStepPushVelocity == Vector3() && mStepSpin == Vector3())
        return;
    const float dt = mContext.mfStepLength;
    for (unsigned int index : maBodyParticles)
    {
        if (index == kNone)
            continue;
        CVerletParticle& p = maParticles[index];
        // Spin becomes a velocity at right angles to the arm from the body centre: spin (0,30,0)
        // on an arm of (0,0,0.1) gives (3,0,0).
        const Vector3 spin = Qorv::Cross(mStepSpin, p.GetPositionNext() - bodyPosition);
        p.MovePositionNext((mStepPushVelocity + spin) * dt, 0.0f);
    }
    bodyPosition += mStepPushVelocity * dt;
    // Used up here, so a push or spin acts for one step unless it is added again.
    mStepPushVelocity = Vector3();
    mStepSpin = Vector3();
}

void CRagDoll::UpdateSkeletonFlat()
{
    // A target velocity pushes for a fixed number of updates and is then cleared.
    if (muPushCountdown > 0)
    {
        --muPushCountdown;
        // Added rather than replaced, so that outside additions made since the
        // last step (buoyancy, a kick) are not lost.
        mStepPushVelocity += mPushVelocity;
    }
    else
        mPushVelocity = Vector3();

    Vector3 bodyPosition;
    MoveSkeletonFlat(bodyPosition);
    const float dt = mContext.mfStepLength;
    // Row 3 of the frame still holds the previous position; it is overwritten only at the end of
    // this method.
    mBodyVelocity = (bodyPosition - rowOf(mContext.mFrame, 3)) * (1.0f / dt);

    const Vector3& hip0 = maParticles[maBodyParticles[1]].GetPositionNext();
    const Vector3& hip1 = maParticles[maBodyParticles[0]].GetPositionNext();
    const Vector3& shoulder0 = maParticles[maBodyParticles[2]].GetPositionNext();
    // x runs from one hip to the other, z stands upright on the torso plane and y follows the
    // spine. For the starting skeleton this gives x = (0,0,1), z = (-1,0,0) and y = (0,1,0).
    const Vector3 across = hip0 - hip1;
    const Vector3 x = normalisedOrZero(across);
    const Vector3 z = normalisedOrZero(Qorv::Cross(across, shoulder0 - hip1));
    // Coinciding hips, or a shoulder in line with them, define no plane. The previous axes and
    // body matrix are then kept, and only the frame position moves on.
    if (Dot(x, x) > 0.0f && Dot(z, z) > 0.0f)
    {
        const Vector3 y = Qorv::Cross(z, x);
        setRow(mContext.mFrame, 0, x);
        setRow(mContext.mFrame, 1, y);
        setRow(mContext.mFrame, 2, z);
        mPrevBodyPosition = rowOf(mContext.mFrame, 3);
        setRow(mBodyMatrix, 0, x);
        setRow(mBodyMatrix, 1, y);
        setRow(mBodyMatrix, 2, z);
        // The origin lies the bind body height below the torso centre, measured along the spine,
        // which matches the space of the bind matrices.
        setRow(mBodyMatrix, 3, bodyPosition - y * mfBindPoseBodyHeight);
    }
    setRow(mContext.mFrame, 3, bodyPosition);
}

void CRagDoll::UpdateSettled()
{
    // When a floor is required, fewer than three floor contacts rule out both states, however
    // still the body is.
    if (mbNeedsFloor && mStepAgenda.CountFloorConstraints() < 3)
    {
        mbSettled = mbAtRest = false;
        return;
    }
    float largest = 0.0f;
    for (unsigned int i = 0; i < muParticleCount; ++i)
    {
        const Vector3 step = maParticles[i].GetPositionNext() - maParticles[i].GetPosition();
        const float lengthSq = Dot(step, step);
        if (lengthSq > largest)
            largest = lengthSq;
    }
    // The fastest particle decides, so one swinging hand keeps the body awake. A largest step of
    // 0.03 squares to 0.0009, which counts as settled but not as at rest.
    mbSettled = largest <= kSettledStepSq;
    mbAtRest = mbSettled && largest <= kRestStepSq;
}

// Starts a push that acts on the torso particles alone, so it is scaled up by the ratio of whole
// mass to torso mass. With the table's masses that is 75 / 35 * 0.6 = 1.29, so a velocity of 7 is
// pushed as 9. Particles with zero inverse mass are left out, since their mass has no finite
// value.
void CRagDoll::SetTargetBodyVelocity(const Vector3& velocity)
{
    float bodyMass = 0.0f;
    for (unsigned int index : maBodyParticles)
        if (index != kNone && maParticles[index].mfInverseMass > 0.0f)
            bodyMass += 1.0f / maParticles[index].mfInverseMass;
    float allMass = 0.0f;
    for (unsigned int i = 0; i < muParticleCount; ++i)
        if (maParticles[i].mfInverseMass > 0.0f)
            allMass += 1.0f / maParticles[i].mfInverseMass;
    if (bodyMass <= 0.0f)
        return;
    mPushVelocity = velocity * (allMass / bodyMass * kPushShare);
    muPushCountdown = RAGDOLL_PUSH_UPDATE_COUNT;
}

void CRagDoll::SetParticlePosition(unsigned int index, const Vector3& position, bool stop)
{
    if (index >= muParticleCount)
        return;
    maParticles[index].Position() = position;
    if (stop)
        maParticles[index].Stop();
}

void CRagDoll::YawOnlyRotation(Qorv::Quat& out) const
{
    // The spine axis reversed, pointing from shoulders to hips; its horizontal part gives the yaw.
    const Vector3 heading = rowOf(mBodyMatrix, 1) * -1.0f;
    Qorv::muBuildQuatFromYaw(out, Qorv::muGetYawFromHeadingVec(heading));
}

void CRagDoll::GetRotForAnimObject(Qorv::Quat& out) const
{
    if (mbUpright)
        YawOnlyRotation(out);
    else
        Qorv::QuatFromMatrix(out, mBodyMatrix);
}

// Supplies the part of the rotation that GetRotForAnimObject leaves out. Upright, the object
// carries only the yaw, and yaw times this result gives the full rotation again. Otherwise the
// object already has the full rotation and the identity is returned.
void CRagDoll::GetRotForFrozenPose(Qorv::Quat& out) const
{
    if (!mbUpright)
    {
        out = Qorv::Quat();
        return;
    }
    Qorv::Quat yaw;
    YawOnlyRotation(yaw);
    Qorv::Quat full;
    Qorv::QuatFromMatrix(full, mBodyMatrix);
    out = yaw.Conjugate() * full;
}

void CRagDoll::DebugUpdate()
{
    using namespace DebugControls;
    if (CheckAction(kActionRagDollSelectParticle))
        muSelectedParticle = muSelectedParticle + 1 >= muParticleCount ? 0 : muSelectedParticle + 1;
    // Mode 0 grabs the selected particle; modes 1 to 4 grab the torso, each facing another way.
    if (CheckAction(kActionRagDollSelectGrab))
        muSelectedBodyGrab = (muSelectedBodyGrab + 1) % 5;
    if (CheckAction(kActionRagDollKick))
    {
        mStepPushVelocity += Vector3(0, kDebugKick, 0);
        mStepSpin += Vector3(0, kDebugKick, 0);
    }
    if (CheckAction(kActionRagDollGrab))
        DebugGrab();
}

void CRagDoll::DebugGrab()
{
    Vector3 eye;
    Vector3 forward;
    if (!spDebugViewSource || !spDebugViewSource(eye, forward))
        return;
    // The view is flattened so that looking up or down does not change the height of the grab
    // point. A vertical view leaves no direction, and the point is then right below the eye.
    const Vector3 ahead = normalisedOrZero(Vector3(forward.x, 0.0f, forward.z));
    const Vector3 point = eye + ahead * 5.0f - Vector3(0, 0.5f, 0);
    auto pin = [this](unsigned int particle, const Vector3& at) {
        CVerletConstraintPin* constraint = mPinPool.GetNextFree();
        if (!constraint || particle >= muParticleCount)
            return;
        constraint->SetUp(particle, at);
        // If the agenda refuses the pin, it is marked free again so that the pool can hand it out
        // later.
        if (!mStepAgenda.AddConstraint(constraint))
            constraint->muParticle = CVerletConstraint::kFree;
    };
    if (muSelectedBodyGrab == 0)
    {
        if (muSelectedParticle != kNone)
            pin(muSelectedParticle, point);
        return;
    }
    // The torso held upright facing the view, turned a quarter per mode.
    Vector3 side = Qorv::Cross(Vector3(0, 1, 0), ahead);
    Vector3 front = ahead;
    for (unsigned int turn = 1; turn < muSelectedBodyGrab; ++turn)
    {
        // A quarter turn maps side to front and front to minus side. With ahead = (0,0,1), side is
        // (1,0,0) in mode 1, (0,0,1) in mode 2 and (-1,0,0) in mode 3.
        const Vector3 previous = side;
        side = front;
        front = previous * -1.0f;
    }
    const Vector3 up(0, mfHalfTorsoHeight, 0);
    // Body slots 0 and 3 share one side and slots 1 and 2 the other. The half sizes from InitBody
    // place the pins in the torso's own shape, so they do not strain its bones.
    pin(maBodyParticles[0], point - side * mfHalfHipWidth - up);
    pin(maBodyParticles[1], point + side * mfHalfHipWidth - up);
    pin(maBodyParticles[2], point + side * mfHalfShoulderWidth + up);
    pin(maBodyParticles[3], point - side * mfHalfShoulderWidth + up);
}
