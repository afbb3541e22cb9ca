// The special units: the scooter's lean, taunts, scripted throw and wheels,
// the torpedo's range, fuse and contact on the water and its drive, and the
// exploding chicken's beeps and wick; their blocks read from records.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/CExplodingChicken.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/CGameOidAITorpedo.h"
#include "game/bosses/CParamBlockAIScooter.h"
#include "game/bosses/CParamBlockAITorpedo.h"
#include "game/bosses/CParamBlockExplodingChicken.h"
#include "game/bosses/behaviors/B_Torpedo.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Torpedo.h"
#include "game/props/CParamBlockProp.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kUnitTick = 0.05f;

struct SScooterCall
{
    std::string name;
    const CGameObject* object;
    bool operator==(const SScooterCall& other) const { return name == other.name && object == other.object; }
};
std::vector<SScooterCall> gScooterCalls;

int recordScooterCall(const char* name, const CScriptCallSeam::SArg* args, int count)
{
    gScooterCalls.push_back({name, count > 0 ? args[0].mpObject : nullptr});
    return CScriptCallSeam::kStatusOk;
}

class SpecialUnitsTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        mSavedRandom = Qorv::gDefaultRandom;
        mTorpedoBlock.mfDriveFastSpeed = 5.0f;
        mArchetype.SetName("Units");
        mArchetype.mpParamBlock = &mProp;
        gScooterCalls.clear();
    }
    void TearDown() override
    {
        CScriptCallSeam::SetCaller(nullptr);
        gScooterCalls.clear();
        for (CGameObject* unit : mUnits)
            CGameObject::DestroyObject(unit);
        CGameObject::PurgeDeadObjects();
        mpLook.reset();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        if (CWaterHeightManager::Instance())
            CWaterHeightManager::Shutdown();
        Qorv::gDefaultRandom = mSavedRandom;
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // The unit the archetype makes for the block, at the point facing +Z,
    // initialised and enabled; with a visual when asked.
    template <class T>
    T* Make(CParamBlockAICar* block, bool visual = false, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        if (visual && !mpLook)
        {
            CMeshArchetype::sScratch = CMeshArchetype::SScratch();
            CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
            mpLook.reset(new CAnimObjectArchetype());
            mpLook->PostStuff();
        }
        mArchetype.mpVisualArchetype = visual ? mpLook.get() : nullptr;
        mArchetype.mpCarParams = block;
        CGameObject* made = mArchetype.MakeObject();
        T* unit = made ? static_cast<T*>(made->GetAs(&T::s_ClassInfo)) : nullptr;
        EXPECT_NE(nullptr, unit);
        if (!unit)
            return nullptr;
        mUnits.push_back(unit);
        unit->Drive(at, 0.0f);
        unit->Enable();
        return unit;
    }
    void Water(float height)
    {
        CWaterHeightManager::Init();
        mfWater = height;
        CWaterHeightManager::Instance()->SetSeaLevelSource(&mfWater);
    }
    static void Step(CGameOidAICar* unit, int ticks, const Vector3* velocity = nullptr)
    {
        for (int i = 0; i < ticks && !unit->IsDead(); ++i)
        {
            CGameTimer::Advance(kUnitTick);
            if (velocity)
                unit->SetVelocity(*velocity);
            unit->PreCollideUpdate(kUnitTick);
        }
    }

    Qorv::Random mSavedRandom{0};
    CParamBlockProp mProp;
    CParamBlockAIScooter mScooterBlock;
    CParamBlockAITorpedo mTorpedoBlock;
    CParamBlockExplodingChicken mChickenBlock;
    CCarArchetype mArchetype;
    std::unique_ptr<CAnimObjectArchetype> mpLook;
    std::vector<CGameObject*> mUnits;
    float mfWater = 0.0f;
};

// ---- the scooter ----

// The rider leans by 0.7 of the heading error (current minus wanted yaw),
// full from 1.43 rad on, and not at all below 0.1 m/s.
TEST_F(SpecialUnitsTest, TheScooterLeansWithItsHeadingErrorOnlyWhileItMoves)
{
    CGameOidAIScooter* scooter = Make<CGameOidAIScooter>(&mScooterBlock, true);
    ASSERT_NE(nullptr, scooter);
    ASSERT_NE(nullptr, scooter->GetAnimOb());
    const struct
    {
        float yaw;
        float wanted;
        float speed;
        float lean;
    } cases[] = {
        {0.0f, 0.0f, 5.0f, 0.0f},  {0.5f, 0.0f, 5.0f, 0.35f}, {0.0f, 0.5f, 5.0f, -0.35f},    {1.43f, 0.0f, 5.0f, 1.0f},
        {0.0f, 2.0f, 5.0f, -1.0f}, {1.0f, 0.0f, 0.09f, 0.0f}, {3.0f, -3.0f, 5.0f, -0.1982f}, // the short way round
    };
    for (const auto& c : cases)
    {
        scooter->Drive(Vector3(0.0f, 0.0f, 0.0f), c.yaw);
        scooter->AIDesireDrive(1.0f, c.wanted);
        const Vector3 v(0.0f, 0.0f, c.speed);
        Step(scooter, 1, &v);
        EXPECT_NEAR(c.lean, scooter->GetLean(), 1e-3f) << c.yaw << " " << c.wanted << " " << c.speed;
    }
}

// The first update plays a taunt and draws the next one 10 to 25 s on. A
// script's throw ends when its animation is done, and the script hears it once.
TEST_F(SpecialUnitsTest, TheScooterTauntsAndTellsTheScriptWhenItsThrowIsOver)
{
    CScriptCallSeam::SetCaller(&recordScooterCall);
    for (uint32_t seed : {1u, 77u, 4096u})
    {
        Qorv::gDefaultRandom = Qorv::Random(seed);
        CGameOidAIScooter* scooter = Make<CGameOidAIScooter>(&mScooterBlock, true);
        ASSERT_NE(nullptr, scooter);
        Step(scooter, 1);
        EXPECT_GE(scooter->GetTauntDelayMs(), 10000u) << seed;
        EXPECT_LE(scooter->GetTauntDelayMs(), 25000u) << seed;
        scooter->PlayThrowAnimation();
        EXPECT_TRUE(scooter->IsThrowing());
        Step(scooter, 3); // the bare model's animations are done at once
        EXPECT_FALSE(scooter->IsThrowing());
        ASSERT_EQ(1u, gScooterCalls.size());
        EXPECT_EQ("GBL_OnScooterDoneThrowing", gScooterCalls[0].name);
        EXPECT_EQ(static_cast<CGameObject*>(scooter), gScooterCalls[0].object);
        gScooterCalls.clear();
    }
}

// The wheels' texture animation runs at forward speed over the block's rate;
// a rate of 0 leaves it. A block of another kind leaves the scooter without
// the car's set-up.
TEST_F(SpecialUnitsTest, TheScooterWheelsRunWithItsSpeedAndItTakesOnlyAScooterBlock)
{
    struct WheelScooter : CGameOidAIScooter
    {
        const CAnimObjectArchetype* mpLookArchetype = nullptr;
        void Wheels(float speed) { _updateWheels(kUnitTick, speed); }
        CAnimObject* _makeVisual() override
        {
            CVisual* made = mpLookArchetype->MakeVisual();
            return made ? static_cast<CAnimObject*>(made->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        }
    };
    ASSERT_NE(nullptr, Make<CGameOidAIScooter>(&mScooterBlock, true)); // makes the look
    auto* scooter = new WheelScooter();
    mUnits.push_back(scooter);
    scooter->mpLookArchetype = mpLook.get();
    scooter->SetAIParameterBlock(&mScooterBlock);
    ASSERT_EQ(0u, scooter->Init());
    ASSERT_NE(nullptr, scooter->GetAnimOb());
    scooter->Wheels(3.0f);
    EXPECT_FLOAT_EQ(1.0f, scooter->GetAnimOb()->GetShaderAnimTimeScale()) << "no rate";
    mScooterBlock.mfWheelAnimMetersPerSecond = 2.0f;
    scooter->Wheels(3.0f);
    EXPECT_FLOAT_EQ(1.5f, scooter->GetAnimOb()->GetShaderAnimTimeScale());

    QorvTest::LogCapture log;
    CParamBlockAICar plain;
    CGameOidAIScooter other;
    other.SetAIParameterBlock(&plain);
    EXPECT_EQ(nullptr, other.GetCarParameterBlock());
    EXPECT_EQ(nullptr, other.GetScooterParams());
    EXPECT_TRUE(other.IsBoss());
    EXPECT_EQ(CGameOid::kTagCar, other.GetGameOidType()) << "the mech's throw weighs it as a car";
}

// Of the special units only the scooter is a boss, which the mech's throw
// targeting passes by: the torpedo and the chicken are fair targets.
TEST_F(SpecialUnitsTest, OnlyTheScooterCarriesTheBossFlag)
{
    CGameOidAIScooter scooter;
    CGameOidAITorpedo torpedo;
    CExplodingChicken chicken;
    EXPECT_TRUE(scooter.IsBoss());
    EXPECT_FALSE(torpedo.IsBoss());
    EXPECT_FALSE(chicken.IsBoss());
}

// ---- the torpedo ----

// With range 0 the fuse is lit on the first update that runs on the water;
// the torpedo stops and blows itself up 1.25 s later, dealing its own damage.
TEST_F(SpecialUnitsTest, ATorpedoOfRangeZeroBlowsUpOneAndAQuarterSecondsAfterItsFirstRun)
{
    Water(1.0f);
    CGameOidAITorpedo* torpedo = Make<CGameOidAITorpedo>(&mTorpedoBlock);
    ASSERT_NE(nullptr, torpedo);
    torpedo->AIDesireDriveFast(1.0f, 0.0f);
    const Vector3 still(0.0f, 0.0f, 0.0f);
    Step(torpedo, 2, &still);
    EXPECT_FALSE(torpedo->IsFuseLit()) << "standing still";
    const Vector3 v(0.0f, 0.0f, 5.0f);
    Step(torpedo, 1, &v);
    EXPECT_TRUE(torpedo->IsFuseLit());
    EXPECT_FLOAT_EQ(0.0f, torpedo->GetDesiredSpeed());
    EXPECT_FALSE(torpedo->IsCarryableBySaucer()) << "not while afloat";
    Step(torpedo, 24);
    EXPECT_FALSE(torpedo->IsDead()) << "1.2 s";
    Step(torpedo, 1);
    EXPECT_TRUE(torpedo->IsDead()) << "1.25 s";
}

// Afloat, an obstruction sets it off at once; on land it does not, nor does
// the torpedo count its run there.
TEST_F(SpecialUnitsTest, ATorpedoMeetingAnObstructionBlowsUpOnlyOnTheWater)
{
    mTorpedoBlock.mfTorpedoRange = 100.0f;
    for (bool afloat : {true, false})
    {
        SCOPED_TRACE(afloat);
        Water(afloat ? 1.0f : -5.0f);
        CGameOidAITorpedo* torpedo = Make<CGameOidAITorpedo>(&mTorpedoBlock);
        ASSERT_NE(nullptr, torpedo);
        torpedo->AIDesireDriveFast(1.0f, 0.0f);
        const Vector3 v(0.0f, 0.0f, 5.0f);
        Step(torpedo, 2, &v);
        EXPECT_EQ(afloat ? 0.25f : 0.0f, torpedo->GetDistanceRun()) << "afloat from the second update";
        torpedo->SetSensed(true, false, nullptr);
        Step(torpedo, 1, &v);
        EXPECT_EQ(afloat, torpedo->IsDead());
        EXPECT_FALSE(torpedo->IsFuseLit());
        CWaterHeightManager::Shutdown();
    }
}

// Held by the saucer's ray the torpedo neither counts its run nor blows up on
// contact; dropped alive, it drives on.
TEST_F(SpecialUnitsTest, ATorpedoHeldByTheRayStopsCountingAndDrivesOnOnceDropped)
{
    mTorpedoBlock.mfTorpedoRange = 100.0f;
    Water(1.0f);
    CGameOidAITorpedo* torpedo = Make<CGameOidAITorpedo>(&mTorpedoBlock);
    ASSERT_NE(nullptr, torpedo);
    torpedo->AIDesireDriveFast(1.0f, 0.0f);
    const Vector3 v(0.0f, 0.0f, 5.0f);
    Step(torpedo, 2, &v);
    torpedo->AbductionRayPickUp();
    EXPECT_TRUE(torpedo->IsHeldByRay());
    torpedo->SetSensed(true, false, nullptr);
    Step(torpedo, 4, &v);
    EXPECT_FALSE(torpedo->IsDead());
    EXPECT_FLOAT_EQ(0.25f, torpedo->GetDistanceRun()) << "afloat from the second update";
    torpedo->SetSensed(false, false, nullptr);
    torpedo->AbductionRayDrop();
    EXPECT_FALSE(torpedo->IsHeldByRay());
    EXPECT_EQ(CGameOidAICar::kStateMoving, torpedo->GetState());
    Step(torpedo, 2, &v);
    EXPECT_FLOAT_EQ(0.75f, torpedo->GetDistanceRun());
}

// Its behaviour asks for full fast throttle along the way it faces.
TEST_F(SpecialUnitsTest, TheTorpedoDrivesFastStraightAhead)
{
    CGameOidAITorpedo* torpedo = Make<CGameOidAITorpedo>(&mTorpedoBlock);
    ASSERT_NE(nullptr, torpedo);
    torpedo->Drive(Vector3(0.0f, 0.0f, 0.0f), 0.8f);
    CParamBlockBehavior_Torpedo block;
    B_Base* made = block.MakeBehavior();
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("B_Torpedo", made->GetDebugText());
    static_cast<B_Torpedo*>(made)->RunFor(*torpedo);
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, torpedo->GetDriveDesire());
    EXPECT_FLOAT_EQ(1.0f, torpedo->GetDesiredThrottle());
    EXPECT_FLOAT_EQ(0.8f, torpedo->GetRequestedYaw());
    EXPECT_FLOAT_EQ(5.0f, torpedo->GetDesiredSpeed());
    delete made;
}

// ---- the chicken ----

// The wick burns from initialisation: a beep each interval while it burns
// (every update with an interval of 0), then the chicken dies.
TEST_F(SpecialUnitsTest, TheChickenBeepsWhileItsWickBurnsThenDies)
{
    const struct
    {
        float interval;
        float wick;
        uint32_t beeps;
    } cases[] = {{0.5f, 2.0f, 3u}, {0.0f, 1.0f, 19u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.interval);
        mChickenBlock.mfBeepFrequency = c.interval;
        mChickenBlock.mfWickDuration = c.wick;
        CGameOidAICar* car = Make<CGameOidAICar>(&mChickenBlock);
        ASSERT_NE(nullptr, car);
        auto* chicken = static_cast<CExplodingChicken*>(car);
        ASSERT_EQ(&mChickenBlock, chicken->GetChickenParams());
        const int ticks = static_cast<int>(std::lround(c.wick / kUnitTick));
        Step(chicken, ticks - 1);
        EXPECT_FALSE(chicken->IsDead());
        EXPECT_EQ(c.beeps, chicken->GetBeepCount());
        Step(chicken, 1);
        EXPECT_TRUE(chicken->IsDead());
        EXPECT_EQ(c.beeps, chicken->GetBeepCount()) << "no beep once it goes off";
    }
}

// A chicken whose car block is another kind fails its initialisation.
TEST_F(SpecialUnitsTest, AChickenWithoutAChickenBlockFailsItsInitialisation)
{
    QorvTest::LogCapture log;
    CParamBlockAICar plain;
    CExplodingChicken chicken;
    chicken.SetAIParameterBlock(&plain);
    EXPECT_EQ(static_cast<uint32_t>(-1), chicken.Init());
    EXPECT_EQ(nullptr, chicken.GetChickenParams());
    EXPECT_FALSE(log.Texts(Qorv::Log::kWarning).empty());
}

// ---- their blocks ----

TEST_F(SpecialUnitsTest, TheUnitBlocksReadTheirRows)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    using Qorv::Tools::PropertyListBuilder;
    using Qorv::Tools::SObjectRecord;
    SObjectRecord scooter{0x970000001ull, "CParamBlockAIScooter", "ScooterParams", {}};
    scooter.List("CParamBlockAIScooter", PropertyListBuilder().Float("Wheel Anim MetersPerSecond", 2.5f));
    SObjectRecord torpedo{0x970000002ull, "CParamBlockAITorpedo", "TorpedoParams", {}};
    torpedo.List("CParamBlockAITorpedo", PropertyListBuilder().Float("Torpedo Range", 3.0f));
    SObjectRecord chicken{0x970000003ull, "CParamBlockExplodingChicken", "ChickenParams", {}};
    chicken.List("CParamBlockExplodingChicken",
                 PropertyListBuilder().Float("Wick Duration", 4.0f).Float("Beep Frequency", 0.5f));
    SObjectRecord drive{0x970000004ull, "CParamBlockBehavior_Torpedo", "TorpedoDrive", {}};
    auto* s = QorvTest::ReadObjectRecordAs<CParamBlockAIScooter>(scooter);
    auto* t = QorvTest::ReadObjectRecordAs<CParamBlockAITorpedo>(torpedo);
    auto* c = QorvTest::ReadObjectRecordAs<CParamBlockExplodingChicken>(chicken);
    auto* d = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Torpedo>(drive);
    ASSERT_TRUE(s && t && c && d);
    EXPECT_FLOAT_EQ(2.5f, s->mfWheelAnimMetersPerSecond);
    EXPECT_FLOAT_EQ(3.0f, t->mfTorpedoRange);
    EXPECT_FLOAT_EQ(4.0f, c->mfWickDuration);
    EXPECT_FLOAT_EQ(0.5f, c->mfBeepFrequency);
    EXPECT_EQ(nullptr, c->GetBeepSound());
    EXPECT_NE(nullptr, s->GetAs(&CParamBlockAICar::s_ClassInfo));
    CGameObject::PurgeDeadObjects();
    QorvTest::StopObjectRecords();
}

} // namespace
