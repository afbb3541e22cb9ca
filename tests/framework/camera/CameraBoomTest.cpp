// The boom camera: its tuning block, the angles it follows, its easing and the
// five probes that keep it clear of level geometry.
#include "engine/core/math/Scalar.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/MotionExpect.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "framework/camera/CCameraBoom.h"
#include "framework/camera/CParamBlockCameraBoom.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CLocator.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Qorv::Quat;
using Qorv::Vector3;
class Subject : public CLocatable
{
public:
    void GetProvidedPos(Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Quat& rot) const override { rot = mRotation; }
    void Turn(float yaw) { Qorv::QuatFromAxisAngle(mRotation, Vector3(0, 1, 0), yaw); }

    Vector3 mPosition;
    Quat mRotation;
};

// A ray answer scripted per probe: a fraction below 0 is a miss.
struct ScriptedHit
{
    float fraction = -1.0f;
    Vector3 normal{0, 0, 1};
};

// A boom on the test subject whose rays go to a script instead of the physics
// world, in the order boom, side +, side -, up, down; it records every ray.
class TestBoom : public CCameraBoom
{
public:
    enum EProbe
    {
        kBoom,
        kSidePlus,
        kSideMinus,
        kUp,
        kDown,
        kProbes
    };

    explicit TestBoom(Subject* subject, bool scripted = true) : mbScripted(scripted) { _setSubject(subject, nullptr); }
    // A subject that is part of a game object.
    void Follow(CLocator* locator) { _setSubject(locator, locator); }
    void SetLayer(uint32_t layer) { muCollisionLayer = layer; }
    void HandleBlocked() override { ++miBlocked; }
    void CameraCastRay(const Vector3& from, const Vector3& to, SCameraRayOutput& out, unsigned int groupKey,
                       unsigned int layer) override
    {
        if (!mbScripted)
            return CCameraBoom::CameraCastRay(from, to, out, groupKey, layer);
        out = SCameraRayOutput();
        const ScriptedHit& hit = maScript[mRays.size() % kProbes];
        mRays.push_back({from, to});
        if (hit.fraction < 0.0f)
            return;
        out.mfHitFraction = hit.fraction;
        out.mNormal = hit.normal;
        out.mpRootCollidable = this;
    }
    // One snapping tick with a fresh record of rays.
    void SnapManage()
    {
        mRays.clear();
        Activate();
        Manage(0.0f);
    }

    bool mbScripted;
    ScriptedHit maScript[kProbes];
    std::vector<std::pair<Vector3, Vector3>> mRays;
    int miBlocked = 0;
};

// A level-boom tuning without easing: boom 4 behind a 1-high anchor, spring
// 5, minimum 1, side stick 2, up and down sticks 1.
SCameraBoomTuning LevelTuning()
{
    SCameraBoomTuning t;
    t.mfBoomLength = 4.0f;
    t.mfBoomSpringLength = 5.0f;
    t.mfMinBoomLength = 1.0f;
    t.mfSideStickLength = 2.0f;
    t.mfUpStickLength = 1.0f;
    t.mfDownStickLength = 1.0f;
    t.mAnchorOffset = Vector3(0, 1, 0);
    return t;
}

void Tune(CCameraBoom& boom, const SCameraBoomTuning& tuning)
{
    CParamBlockCameraBoom block;
    block.mTuning = tuning;
    boom.SetCameraBoomParams(&block);
}

class CameraBoomTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::PropertyListRegistrar::Init();
    }
    void TearDown() override
    {
        for (CParamBlockCameraBoom* block : mBlocks)
            CGameObject::DestroyObject(block);
        ObjectModelTest::TearDown();
    }
    // A block made as the level loader makes it, from its property texts.
    CParamBlockCameraBoom* Load(const std::map<std::string, std::string>& values)
    {
        auto* block = static_cast<CParamBlockCameraBoom*>(CParamBlockCameraBoom::CreateOb());
        QorvTest::SetPropertyTexts("CParamBlockCameraBoom", block, values);
        EXPECT_TRUE(CParamBlockCameraBoom::StaticPostStuff(block));
        mBlocks.push_back(block);
        return block;
    }

    Subject mSubject;
    std::vector<CParamBlockCameraBoom*> mBlocks;
};

TEST_F(CameraBoomTest, TheBlockReadsItsAnglesInDegreesAndTheRestAsGiven)
{
    const CParamBlockCameraBoom* block = Load({{"Boom Pitch (degrees)", "30"},
                                               {"Camera view angle (degrees)", "-10"},
                                               {"Boom Yaw (degrees)", "180"},
                                               {"Boom Length", "4.5"},
                                               {"Offset from root to anchor", "0 1.5 2"},
                                               {"Anchor Pt Travel Time", "0.3 9 9"},
                                               {"Attention Point Type", "2"},
                                               {"Camera Collision Ease Out", "0.25"}});
    const SCameraBoomTuning& t = block->mTuning;
    EXPECT_NEAR(0.5235987f, t.mfBoomPitch, 1e-6f);
    EXPECT_NEAR(-0.1745329f, t.mfCameraPitch, 1e-6f);
    EXPECT_NEAR(Qorv::kPi, t.mfBoomYaw, 1e-5f);
    EXPECT_FLOAT_EQ(4.5f, t.mfBoomLength);
    QorvTest::ExpectNearVector(Vector3(0, 1.5f, 2), t.mAnchorOffset, 1e-4f);
    EXPECT_FLOAT_EQ(0.3f, t.mAnchor.mTravel.x);
    EXPECT_EQ(2, t.miAttentionType);
    EXPECT_FLOAT_EQ(0.25f, t.mCollision.mfEaseOut);
}

TEST_F(CameraBoomTest, TheAnchorSlidesAlongTheBoomAndTheRestingCameraStaysPut)
{
    SCameraBoomTuning block = LevelTuning();
    block.mfBoomPitch = 0.5235988f; // 30 degrees
    block.mAnchorOffset = Vector3(0, 1, 2);
    TestBoom boom(&mSubject);
    Tune(boom, block);
    const float shift = -2.0f / std::cos(0.5235988f);
    EXPECT_NEAR(shift, boom.GetAnchorShift(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0, 1.0f - shift * 0.5f, 0), boom.GetLocalAnchor(), 1e-4f);
    EXPECT_NEAR(4.0f + shift, boom.GetBoomLength(), 1e-5f);
    EXPECT_NEAR(5.0f + shift, boom.GetBoomSpringLength(), 1e-5f);

    mSubject.mPosition = Vector3(10, 0, -3);
    boom.SnapManage();
    // Where the unshifted offset plus the full boom puts it: behind and above.
    const Vector3 unshifted = mSubject.mPosition + Vector3(0, 1, 2) + Vector3(0, 0.5f, -0.8660254f) * 4.0f;
    QorvTest::ExpectNearVector(unshifted, boom.mData.mPosition, 1e-4f);
}

TEST_F(CameraBoomTest, ABoomTooShortSitsOnTheAnchorWithoutProbing)
{
    SCameraBoomTuning block = LevelTuning();
    block.mfBoomLength = 0.00005f;
    TestBoom boom(&mSubject);
    Tune(boom, block);
    mSubject.mPosition = Vector3(1, 2, 3);
    boom.SnapManage();
    EXPECT_TRUE(boom.mRays.empty());
    QorvTest::ExpectNearVector(Vector3(1, 3, 3), boom.mData.mPosition, 1e-4f);
    QorvTest::ExpectNearVector(boom.mData.mPosition, boom.mData.mLookAt, 1e-4f); // looking at itself stays there
}

// A subject that is a game object may be destroyed under the camera: the camera
// then has no subject and stays where it was.
TEST_F(CameraBoomTest, ABoomWhoseSubjectIsDestroyedStaysWhereItWas)
{
    TestBoom boom(&mSubject);
    Tune(boom, LevelTuning());
    auto* locator = new CLocator();
    ASSERT_NE(nullptr, locator);
    boom.Follow(locator);
    boom.SnapManage();
    const Vector3 before = boom.mData.mPosition;
    CGameObject::DestroyObject(locator);
    boom.SnapManage();
    boom.SnapBehindCamera(&boom);
    QorvTest::ExpectNearVector(before, boom.mData.mPosition, 1e-6f);
}

TEST_F(CameraBoomTest, DegenerateTuningKeepsTheCameraFinite)
{
    SCameraBoomTuning block = LevelTuning();
    block.mfBoomPitch = Qorv::kPi / 2; // a vertical boom: no slide along it
    block.mAnchorOffset = Vector3(0, 1, 2);
    block.mfUpStickLength = block.mfDownStickLength = 0.0f; // no span
    TestBoom boom(&mSubject);
    boom.maScript[TestBoom::kUp].fraction = 0.0f;
    Tune(boom, block);
    boom.SnapManage();
    EXPECT_EQ(3u, boom.mRays.size()); // boom and sides; no vertical probe without a span
    EXPECT_TRUE(std::isfinite(boom.GetAnchorShift()));
    EXPECT_TRUE(std::isfinite(boom.mData.mPosition.x) && std::isfinite(boom.mData.mPosition.y) &&
                std::isfinite(boom.mData.mPosition.z));
}

TEST_F(CameraBoomTest, BaseAnglesFollowTheSubjectAndSurviveUpsideDownAndSteepSubjects)
{
    auto axis = [](Vector3 a, float angle) {
        Quat q;
        Qorv::QuatFromAxisAngle(q, a, angle);
        return q;
    };
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case
    {
        const char* name;
        Quat rotation;
        float yaw, pitch;
    } cases[] = {
        {"level", axis(y, 1.0f), 1.0f, 0.0f},
        {"upside down", axis(y, 1.0f) * axis(z, Qorv::kPi), 1.0f - Qorv::kPi, 0.0f},
        // Nose 80 degrees up and rolled: the forward heading says 0, the left axis 0.3945.
        {"steeply up", axis(x, -1.3962634f) * axis(z, 0.4f), 0.3945383f, 1.3962634f},
        {"straight down", axis(y, 0.5f) * axis(x, Qorv::kPi / 2), 0.5f, -Qorv::kPi / 2},
    };
    SCameraBoomTuning block = LevelTuning();
    TestBoom boom(&mSubject);
    Tune(boom, block);
    for (const Case& c : cases)
    {
        mSubject.mRotation = c.rotation;
        float yaw = 0.0f, pitch = 0.0f;
        boom.ComputeBaseBoomAngles(yaw, pitch);
        EXPECT_NEAR(c.yaw, yaw, 1e-4f) << c.name;
        EXPECT_NEAR(c.pitch, pitch, 1e-3f) << c.name;
    }
}

TEST_F(CameraBoomTest, TheLookAheadFollowsTheTurnRateAndSaturatesPastOneRadianPerSecond)
{
    SCameraBoomTuning block = LevelTuning();
    block.mfLookaheadTime = 0.5f;
    const struct
    {
        float turn; // radians in 0.1 s
        float target;
    } cases[] = {{0.05f, 0.25f}, {0.2f, 0.5f}, {-0.3f, -0.5f}, {3.5f, -0.5f}}; // 3.5 rad is a turn the other way
    for (const auto& c : cases)
    {
        TestBoom boom(&mSubject);
        Tune(boom, block);
        mSubject.Turn(0.0f);
        boom.SnapManage();
        mSubject.Turn(c.turn);
        boom.Manage(0.1f);
        EXPECT_NEAR(c.target, boom.GetLookahead().GetTarget(), 1e-4f) << c.turn;
        // The boom swings ahead of the subject's heading by the look-ahead.
        const Vector3 toCamera = boom.mData.mPosition - (mSubject.mPosition + Vector3(0, 1, 0));
        EXPECT_NEAR(DampedFloat::WrapAngle(c.turn + c.target + Qorv::kPi), std::atan2(toCamera.x, toCamera.z), 1e-4f);
    }
}

TEST_F(CameraBoomTest, TheFirstManageAfterActivateSnapsAndLaterOnesEase)
{
    SCameraBoomTuning block = LevelTuning();
    block.mBoomAngle = SCameraBoomEasing{0.0f, 0.5f, 1.0f, 0.5f};
    block.mAnchor.mTravel = Vector3(1, 0, 0);
    TestBoom boom(&mSubject);
    Tune(boom, block);
    EXPECT_FALSE(boom.IsSnapping()); // tuning alone does not snap
    mSubject.Turn(1.0f);
    mSubject.mPosition = Vector3(5, 0, 5);
    boom.Activate();
    boom.Manage(0.0f);
    EXPECT_FALSE(boom.IsSnapping());
    EXPECT_FLOAT_EQ(1.0f, boom.GetBoomYaw().GetValue());
    QorvTest::ExpectNearVector(Vector3(5, 1, 5), boom.GetAnchorPoint().GetValue(), 1e-4f);

    mSubject.Turn(2.0f);
    mSubject.mPosition = Vector3(9, 0, 5);
    boom.Manage(0.1f);
    EXPECT_GT(boom.GetBoomYaw().GetValue(), 1.0f);
    EXPECT_LT(boom.GetBoomYaw().GetValue(), 1.5f);
    EXPECT_GT(boom.GetAnchorPoint().GetValue().x, 5.0f);
    EXPECT_LT(boom.GetAnchorPoint().GetValue().x, 9.0f);
}

TEST_F(CameraBoomTest, TheBoomRayPullsTheCameraInAndReportsABlockedBoom)
{
    // Boom along -z from the anchor (0, 1, 0); the shortest boom m is 1.1.
    const Vector3 anchor(0, 1, 0);
    const struct
    {
        float fraction;
        Vector3 normal;
        float length;
        int blocked;
    } cases[] = {
        {-1.0f, Vector3(0, 0, 1), 4.0f, 0}, // clear
        {0.0f, Vector3(0, 0, 1), 1.1f, 1},  // at the start: the boom stays at m
        {0.2f, Vector3(0, 0, 1), 1.68f, 1}, // pulled in hard
        {0.5f, Vector3(0, 0, 1), 2.55f, 0}, // a wall head on
        {0.5f, Vector3(1, 0, 0), 2.55f, 1}, // a wall the boom grazes
    };
    SCameraBoomTuning block = LevelTuning();
    for (const auto& c : cases)
    {
        TestBoom boom(&mSubject);
        Tune(boom, block);
        boom.maScript[TestBoom::kBoom] = ScriptedHit{c.fraction, c.normal};
        boom.SnapManage();
        ASSERT_EQ(5u, boom.mRays.size());
        QorvTest::ExpectNearVector(anchor + Vector3(0, 0, -0.22f), boom.mRays[0].first, 1e-4f);
        QorvTest::ExpectNearVector(anchor + Vector3(0, 0, -5.0f), boom.mRays[0].second, 1e-4f);
        QorvTest::ExpectNearVector(anchor + Vector3(0, 0, -c.length), boom.mData.mPosition, 1e-4f);
        EXPECT_EQ(c.blocked, boom.miBlocked) << c.fraction;
        QorvTest::ExpectNearVector(anchor, boom.mData.mLookAt, 1e-4f);
    }
}

TEST_F(CameraBoomTest, SideProbesPushTheCameraAwayFromTheNearerWall)
{
    // Side stick 2 along +x (left) and -x from one near distance in front of the camera.
    const struct
    {
        float plus, minus;
        float x;
    } cases[] = {
        {-1.0f, -1.0f, 0.0f},  {0.5f, -1.0f, -1.0f}, // a wall on the left at half the stick: right by half the stick
        {-1.0f, 0.25f, 1.5f},  {0.5f, 0.5f, 0.0f},   // equal walls cancel
        {0.25f, 0.75f, -0.5f},                       // toward the side with more room
    };
    SCameraBoomTuning block = LevelTuning();
    for (const auto& c : cases)
    {
        TestBoom boom(&mSubject);
        Tune(boom, block);
        boom.maScript[TestBoom::kSidePlus].fraction = c.plus;
        boom.maScript[TestBoom::kSideMinus].fraction = c.minus;
        boom.SnapManage();
        const Vector3 start(0, 1, -3); // the camera less the near distance along the boom
        QorvTest::ExpectNearVector(start, boom.mRays[TestBoom::kSidePlus].first, 1e-4f);
        QorvTest::ExpectNearVector(start + Vector3(2, 0, 0), boom.mRays[TestBoom::kSidePlus].second, 1e-4f);
        QorvTest::ExpectNearVector(start - Vector3(2, 0, 0), boom.mRays[TestBoom::kSideMinus].second, 1e-4f);
        EXPECT_NEAR(c.x, boom.mData.mPosition.x, 1e-5f) << c.plus << " " << c.minus;
    }
}

TEST_F(CameraBoomTest, VerticalProbesKeepClearOfFloorAndCeiling)
{
    // Span 2 (up 1, down 1) from the probe start at y = 1.
    const struct
    {
        float up, down;
        float dy;
    } cases[] = {
        {-1.0f, -1.0f, 0.0f}, {0.25f, -1.0f, -0.5f}, // ceiling 0.5 above: down by the missing 0.5
        {-1.0f, 0.4f, 0.2f},                         // floor 0.8 below: up by 0.2
        {0.2f, 0.3f, -0.1f}, // closer than the span: both clearances halved by the free fraction
        {0.6f, 0.7f, 0.0f},  // far enough both ways
    };
    SCameraBoomTuning block = LevelTuning();
    for (const auto& c : cases)
    {
        TestBoom boom(&mSubject);
        Tune(boom, block);
        boom.maScript[TestBoom::kUp].fraction = c.up;
        boom.maScript[TestBoom::kDown].fraction = c.down;
        boom.SnapManage();
        QorvTest::ExpectNearVector(Vector3(0, 3, -3), boom.mRays[TestBoom::kUp].second, 1e-4f);
        QorvTest::ExpectNearVector(Vector3(0, -1, -3), boom.mRays[TestBoom::kDown].second, 1e-4f);
        EXPECT_NEAR(1.0f + c.dy, boom.mData.mPosition.y, 1e-5f) << c.up << " " << c.down;
    }
}

TEST_F(CameraBoomTest, SnappingBehindAnotherCameraTakesOverItsView)
{
    SCameraBoomTuning block = LevelTuning();
    block.miAttentionType = SCameraBoomTuning::kAttentionSubject;
    TestBoom boom(&mSubject);
    Tune(boom, block);
    mSubject.mPosition = Vector3(1, 0, 1);
    TestBoom other(&mSubject);
    other.mData.mPosition = Vector3(0, 2, 0);
    other.mData.mLookAt = Vector3(3, 2, 3);
    boom.SnapBehindCamera(&other);
    EXPECT_NEAR(Qorv::kPi / 4, boom.GetBoomYaw().GetValue(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(1, 1, 1), boom.GetAnchorPoint().GetValue(), 1e-4f);
    QorvTest::ExpectNearVector(other.mData.mPosition, boom.mData.mPosition, 1e-4f);
    boom.Manage(0.0f); // no snap: eases on, the attention point taken from the other view
    QorvTest::ExpectNearVector(Vector3(3, 2, 3), boom.mData.mLookAt, 1e-4f);
}

// The probes through the real physics world: a wall box behind the subject.
class CameraBoomWorldTest : public QorvTest::PhysicsObjectTest
{
protected:
    static constexpr uint32_t kCameraLayer = 20;
    static constexpr uint32_t kWallLayer = 21;
    static constexpr uint32_t kWallGroup = 5;

    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        using namespace Qorv::PhysicsKit;
        Shape* box = Shape::CreateBox(Vec3{2.0f, 2.0f, 0.1f});
        BodyDesc desc;
        desc.shape = box;
        desc.position = Vec3{0.0f, 1.0f, -3.0f};
        desc.filterInfo = CalcFilterInfo(kWallLayer, kWallGroup);
        mpWall = Body::Create(desc);
        box->RemoveReference();
        ASSERT_NE(nullptr, mpWall);
        PhysicsManager::gpWorld->AddBody(mpWall);
    }
    void TearDown() override
    {
        PhysicsManager::gpWorld->RemoveBody(mpWall);
        mpWall->Destroy();
        PhysicsManager::gpFilter->EnableCollisionsBetween(kCameraLayer, kWallLayer);
        PhysicsObjectTest::TearDown();
    }

    Qorv::PhysicsKit::Body* mpWall = nullptr;
    Subject mSubject;
};

TEST_F(CameraBoomWorldTest, AWallBoxShortensTheBoomUnlessTheFilterLetsTheProbesPass)
{
    SCameraBoomTuning block = LevelTuning();
    TestBoom boom(&mSubject, false);
    boom.SetLayer(kCameraLayer);
    Tune(boom, block);
    boom.SnapManage();
    // The wall face at z = -2.9 is 0.561 along the ray from z = -0.22 to -5.
    const float fraction = (2.9f - 0.22f) / (5.0f - 0.22f);
    EXPECT_NEAR(-(1.1f + fraction * 2.9f), boom.mData.mPosition.z, 0.05f);
    EXPECT_EQ(0, boom.miBlocked);

    boom.SetCollisionGroupKey(kWallGroup); // the wall's own system: its body is skipped
    boom.SnapManage();
    QorvTest::ExpectNearVector(Vector3(0, 1, -4), boom.mData.mPosition, 1e-4f);

    boom.SetCollisionGroupKey(0);
    PhysicsManager::gpFilter->DisableCollisionsBetween(kCameraLayer, kWallLayer);
    boom.SnapManage();
    QorvTest::ExpectNearVector(Vector3(0, 1, -4), boom.mData.mPosition, 1e-4f);
}

} // namespace
