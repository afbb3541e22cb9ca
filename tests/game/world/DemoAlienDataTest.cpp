// What the second level of the demo disc holds for the players' on-foot
// aliens: the game mode's archetype with its "idle" animation, whose visual
// finds its bones by tag, the start and camera locators, the pickup's rumble
// and the alien's tuning block with what it names. Loaded in-process from the
// built disc.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMesh.h"
#include "game/main/CGameModeMain.h"
#include "game/player/CParamBlockZeth.h"
#include "game/player/CVibration.h"
#include "game/player/CWiiBrainBattle.h"
#include "game/weapons/CProjectileArchetype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

template <typename T>
T* findAs(const char* name)
{
    CNamedObject* object =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
}

class DemoAlienData : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC));
        mSavedIni = g_IniData;
        g_IniData.muNumLocalPlayers = 2;
        testing::internal::CaptureStderr();
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        mLog = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
    }
    void TearDown() override
    {
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
    }
    SIniData mSavedIni = {};
    std::string mLog;
};

TEST_F(DemoAlienData, TheGameModesArchetypeMakesTheAlienWithItsTaggedBones)
{
    EXPECT_EQ(std::string::npos, mLog.find("warning")) << mLog;
    ASSERT_NE(nullptr, CGameModeMain::spMain);
    auto* archetype = findAs<CAnimObjectArchetype>("ZethArch");
    ASSERT_NE(nullptr, archetype);
    EXPECT_EQ(static_cast<CNamedObject*>(archetype), static_cast<CNamedObject*>(CGameModeMain::spMain->mpZethArchetype))
        << "named by the game mode's property, not found by the fallback name";
    EXPECT_STREQ("idle", archetype->GetRefName(0));

    CVisual* visual = archetype->MakeVisual();
    ASSERT_NE(nullptr, visual);
    const CMesh* mesh = static_cast<const CMesh*>(visual);
    int seen[5];
    const int tags[5] = {101, 102, 103, 110, 111};
    for (int i = 0; i < 5; ++i)
    {
        seen[i] = mesh->GetBoneIndex(tags[i]);
        EXPECT_GT(seen[i], 0) << "tag " << tags[i] << " on a bone below the root";
        for (int j = 0; j < i; ++j)
            EXPECT_NE(seen[j], seen[i]) << "tags " << tags[j] << " and " << tags[i];
    }
    EXPECT_EQ(-1, mesh->GetBoneIndex(999));
    CVisual::DestroyObject(visual);
}

TEST_F(DemoAlienData, TheLocatorsAndTheRumbleLoadWhereThePlayersLookForThem)
{
    struct SPlace
    {
        const char* name;
        Qorv::Vector3 at;
    };
    const SPlace places[] = {
        {"LOC_PlayerStartPos", Qorv::Vector3(-10.0f, 0.0f, -8.0f)},
        {"CameraPlayerLookat_CameraOb", Qorv::Vector3(4.0f, 6.0f, -14.0f)},
        {"CameraPlayerLookat_LookatOb", Qorv::Vector3(4.0f, 0.0f, 6.0f)}, // the Beacon's place
    };
    for (const SPlace& place : places)
    {
        SCOPED_TRACE(place.name);
        const CLocator* locator = findAs<CLocator>(place.name);
        ASSERT_NE(nullptr, locator);
        Qorv::Vector3 at;
        locator->GetProvidedPos(at);
        EXPECT_EQ(place.at, at);
    }
    const CLocator* start = CGameModeMain::GetStartLocator();
    ASSERT_NE(nullptr, start);
    Qorv::Quat facing;
    start->GetProvidedRot(facing);
    EXPECT_NEAR(1.0f, std::abs(facing.w), 1e-6f) << "facing +z";

    const CVibration* rumble = findAs<CVibration>("CoinRumble");
    ASSERT_NE(nullptr, rumble) << "refused as it loaded?\n" << mLog;
    EXPECT_GE(CVibration::EnvelopeSum(rumble->mEnvelope), CVibration::kLeastEnvelopeSum);
    EXPECT_GT(rumble->mfLevel, 0.0f);
}

// The alien's tuning block links with its ten references placed beside it,
// the cone angle stored as its cosine and the landing speeds as their span.
TEST_F(DemoAlienData, TheAliensTuningBlockLinksWithEverythingItNames)
{
    ASSERT_NE(nullptr, CGameModeMain::spMain);
    const CParamBlockZeth* params = CGameModeMain::spMain->GetZethParams();
    ASSERT_NE(nullptr, params) << mLog;
    EXPECT_NE(std::string::npos, mLog.find("Players: ZethParams linked, PK cone cosine 0.866025, land span 4\n")) << mLog;
    EXPECT_NEAR(std::cos(30.0f * 3.14159265f / 180.0f), params->mfPKTargetConeAngle, 1e-6f);
    EXPECT_EQ(4.0f, params->mfLandMaxFallingSpeed);
    EXPECT_EQ(2.0f, params->mfLandMinFallingSpeed);

    const CPhysicsParams* body = findAs<CPhysicsParams>("ZethBody");
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(body, params->mpPhysicsParamBlock);
    EXPECT_EQ(CPhysicsParams::kShapeSphere, body->muShapeKind);
    EXPECT_EQ(0.5f, body->mDimensions.x) << "radius";
    EXPECT_NE(CPhysicsParams::kMotionDynamic, body->muMotionType) << "keyframed";
    EXPECT_EQ(findAs<CEffectArchetype>("JetFlame"), params->mpJetpackEffectArchetype);
    EXPECT_EQ(findAs<CEffectArchetype>("JetShimmer"), params->mpJetpackShimmerEffectArchetype);
    EXPECT_EQ(findAs<CMindBulletArchetype>("ExtractBullet"), params->mpExtractMindBulletParamBlock);
    EXPECT_EQ(findAs<CMindBulletArchetype>("SnatchBullet"), params->mpBodysnatchMindBulletParamBlock);
    EXPECT_EQ(findAs<CMindBulletArchetype>("HypnoBullet"), params->mpHypnotizeMindBulletParamBlock);
    EXPECT_EQ(findAs<CWiiBrainBattleParams>("BrainBattleParams"), params->mpBrainBattleParams);
    for (const void* reference : {static_cast<const void*>(params->mpJetpackEffectArchetype),
                                  static_cast<const void*>(params->mpExtractMindBulletParamBlock),
                                  static_cast<const void*>(params->mpBrainBattleParams)})
        EXPECT_NE(nullptr, reference);
    EXPECT_NE(nullptr, params->mpShieldFront);
    EXPECT_NE(nullptr, params->mpShieldBack);
    EXPECT_NE(params->mpShieldFront, params->mpShieldBack);

    auto* jetpack = findAs<CAnimObjectArchetype>("JetpackArch");
    ASSERT_NE(nullptr, jetpack);
    EXPECT_EQ(static_cast<const void*>(jetpack), params->mpJetpackAnimArchetype);
    EXPECT_STREQ("JetpackOut", jetpack->GetRefName(0));
    EXPECT_STREQ("JetpackIn", jetpack->GetRefName(1));
    CVisual* visual = jetpack->MakeVisual();
    ASSERT_NE(nullptr, visual);
    const CMesh* mesh = static_cast<const CMesh*>(visual);
    EXPECT_GT(mesh->GetBoneIndex(150), 0) << "left nozzle";
    EXPECT_GT(mesh->GetBoneIndex(151), 0) << "right nozzle";
    EXPECT_NE(mesh->GetBoneIndex(150), mesh->GetBoneIndex(151));
    CVisual::DestroyObject(visual);
}

} // namespace
