// What the second level of the demo disc holds for the players' on-foot
// aliens: the game mode's archetype with its animations, whose visual
// finds its bones by tag, the start and camera locators, the pickup's rumble
// and the alien's tuning block with what it names. Loaded in-process from the
// built disc.
#include "tests/game/DemoLevelTest.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMesh.h"
#include "game/pickups/CAmmoManager.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "game/state/CVibration.h"
#include "game/state/GameControls.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

template <typename T>
T* findAs(const char* name)
{
    CNamedObject* object =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
}

class DemoAlienData : public QorvTest::DemoLevelTest
{
protected:
    // The tuning blocks' link lines are debug lines.
    void SetUp() override
    {
        QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
        LoadLevel2(2);
    }
};

TEST_F(DemoAlienData, TheGameModesArchetypeMakesTheAlienWithItsTaggedBones)
{
    EXPECT_EQ(std::string::npos, mLog.find("warning")) << mLog;
    ASSERT_NE(nullptr, CGameModeMain::spMain);
    auto* archetype = findAs<CAnimObjectArchetype>("ZethArch");
    ASSERT_NE(nullptr, archetype);
    EXPECT_EQ(static_cast<CNamedObject*>(archetype), static_cast<CNamedObject*>(CGameModeMain::spMain->mpZethArchetype))
        << "named by the game mode's property, not found by the fallback name";
    EXPECT_STREQ("idle", archetype->GetRefName(0)) << "the animation an alien starts with";
    EXPECT_EQ(8.0f, CGameModeMain::spMain->mfMaxZethAltitude);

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

// The alien's roles the demo fills, asked for by the names its code uses: full-body
// states (-1) and partials (1) that move the run of bones [first, last] only.
struct SDemoRole
{
    const char* name;
    int kind;
    int first;
    int last;
};
const SDemoRole kDemoRoles[] = {
    {"idle", -1, 0, 11},
    {"idle_ambient1", -1, 0, 11},
    {"idle_ambient2", -1, 0, 11},
    {"idle_long_delay", -1, 0, 11},
    {"walk", -1, 0, 11},
    {"run", -1, 0, 11},
    {"walk_back", -1, 0, 11},
    {"run_back", -1, 0, 11},
    {"siderun_left_partial", 1, 8, 11},
    {"siderun_right_partial", 1, 8, 11},
    {"sidewalk_left_partial", 1, 8, 11},
    {"sidewalk_right_partial", 1, 8, 11},
    {"run_lean_fwd_partial", 1, 2, 2},
    {"run_lean_left_partial", 1, 2, 2},
    {"run_lean_right_partial", 1, 2, 2},
    {"Jump", -1, 0, 11}, // as the jetpack asks for it
    {"fly", -1, 0, 11},
    {"land", -1, 0, 11},
    {"turn_left_start", -1, 0, 11},
    {"turn_right_start", -1, 0, 11},
    {"turn_left_cycle", -1, 0, 11},
    {"turn_right_cycle", -1, 0, 11},
    {"aimup_partial", 1, 2, 7},
    {"aimdown_partial", 1, 2, 7},
    {"aimleft_partial", 1, 2, 3},
    {"aimright_partial", 1, 2, 3},
    {"fireweapon_partial", 1, 4, 5},
    {"pk_target_partial", 1, 4, 7},
    {"pk_carry_partial", 1, 4, 7},
    {"pk_push_partial", 1, 4, 7},
    {"knockdown", -1, 0, 11},
    {"getup", -1, 0, 11},
    {"death", -1, 0, 11},
};

TEST_F(DemoAlienData, TheAliensArchetypeFillsItsRolesAndEachPartialMovesOnlyItsBones)
{
    auto* archetype = findAs<CAnimObjectArchetype>("ZethArch");
    ASSERT_NE(nullptr, archetype);
    for (const SDemoRole& role : kDemoRoles)
    {
        SCOPED_TRACE(role.name);
        int index = -1;
        for (unsigned int i = 0; i < archetype->GetCount() && index < 0; ++i)
            if (strcasecmp(archetype->GetRefName(static_cast<int>(i)), role.name) == 0)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        EXPECT_EQ(role.kind, archetype->GetKinds()[index]);
        if (role.kind == -1)
            continue;
        // Two figures posed alike a little into the idle, the second with the partial at full weight.
        CAnimObject* plain = static_cast<CAnimObject*>(archetype->MakeVisual());
        CAnimObject* overlaid = static_cast<CAnimObject*>(archetype->MakeVisual());
        ASSERT_NE(nullptr, plain);
        ASSERT_NE(nullptr, overlaid);
        Qorv::TransformHierarchy* a = plain->GetTransformHierarchy(0);
        Qorv::TransformHierarchy* b = overlaid->GetTransformHierarchy(0);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(12u, a->GetNumTransforms());
        overlaid->RequestSubAnimBlend(role.name, 1.0f, 0.0f);
        for (CAnimObject* figure : {plain, overlaid})
            figure->EarlyUpdate(0.2f);
        bool moved = false;
        for (unsigned int bone = 0; bone < 12; ++bone)
        {
            const bool same = std::memcmp(a->GetTransform(bone)->GetLocalMatrix(),
                                          b->GetTransform(bone)->GetLocalMatrix(), sizeof(Qorv::Matrix4)) == 0;
            if (static_cast<int>(bone) < role.first || static_cast<int>(bone) > role.last)
                EXPECT_TRUE(same) << "bone " << bone;
            else
                moved = moved || !same;
        }
        EXPECT_TRUE(moved);
        CVisual::DestroyObject(plain);
        CVisual::DestroyObject(overlaid);
    }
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
    EXPECT_NE(std::string::npos, mLog.find("Players: ZethParams linked, PK cone cosine 0.866025, land span 4\n"))
        << mLog;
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

    // The jetpack's sounds and limits, the weapons' blocks, and the landing's
    // thump on both materials of the ground.
    EXPECT_EQ(4.0f, params->mfJetpackMaxUpwardSpeed);
    EXPECT_EQ(0.5f, params->mfLandMinVolume);
    EXPECT_EQ(1.0f, params->mfLandMaxVolume);
    EXPECT_EQ(findAs<CSoundArchetype>("Jetpack"), params->mpJetpackSoundRef);
    EXPECT_EQ(findAs<CSoundArchetype>("Hop"), params->mpHopSoundRef);
    ASSERT_NE(nullptr, params->mpJetpackSoundRef);
    EXPECT_EQ(CSoundArchetype::kSoundTypeLooping, params->mpJetpackSoundRef->miSoundType);
    ASSERT_NE(nullptr, params->mpHopSoundRef);
    EXPECT_NE(CSoundArchetype::kSoundTypeLooping, params->mpHopSoundRef->miSoundType);
    ASSERT_NE(nullptr, params->mpZapperParamBlock);
    ASSERT_NE(nullptr, params->mpDisintegratorParamBlock);
    EXPECT_NE(params->mpZapperParamBlock, params->mpDisintegratorParamBlock);
    EXPECT_NE(nullptr, params->mpZapperParamBlock->GetAs(&CParamBlockWeapon::s_ClassInfo));
    EXPECT_NE(nullptr, params->mpDisintegratorParamBlock->GetAs(&CParamBlockWeapon::s_ClassInfo));
    const CSoundArchetype* thump = findAs<CSoundArchetype>("Thump");
    ASSERT_NE(nullptr, thump);
    for (const char* material : {"Dirt", "Metal"})
    {
        SCOPED_TRACE(material);
        const CCollisionMaterial* ground = CollisionMaterialManager::GetMaterial(material);
        ASSERT_NE(nullptr, ground);
        auto* surface = static_cast<CQexCollisionMaterialParams*>(ground->GetParams());
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(thump, surface->mpZethLand);
    }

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

// Both grounds step with a sound of their own, apart from the landing's; the
// tuning block names the two-player marker, a small animated diamond above
// the head, with a colour for each player, and the idle pacing.
TEST_F(DemoAlienData, TheGroundsStepAndTheTuningBlockNamesTheMarkerAndTheIdlePace)
{
    const CSoundArchetype* step = findAs<CSoundArchetype>("Step");
    ASSERT_NE(nullptr, step);
    EXPECT_NE(CSoundArchetype::kSoundTypeLooping, step->miSoundType);
    for (const char* material : {"Dirt", "Metal"})
    {
        SCOPED_TRACE(material);
        const CCollisionMaterial* ground = CollisionMaterialManager::GetMaterial(material);
        ASSERT_NE(nullptr, ground);
        auto* surface = static_cast<CQexCollisionMaterialParams*>(ground->GetParams());
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(step, surface->mpZethFootstep);
        EXPECT_NE(surface->mpZethLand, surface->mpZethFootstep);
    }

    ASSERT_NE(nullptr, CGameModeMain::spMain);
    const CParamBlockZeth* params = CGameModeMain::spMain->GetZethParams();
    ASSERT_NE(nullptr, params) << mLog;
    auto* marker = findAs<CAnimObjectArchetype>("MarkerArch");
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(static_cast<const void*>(marker), static_cast<const void*>(params->mpPlayerMarkerArchetype));
    CVisual* visual = marker->MakeVisual();
    ASSERT_NE(nullptr, visual);
    const auto* animated = static_cast<const CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo));
    EXPECT_NE(nullptr, animated) << "worn as the alien's animated marker";
    CVisual::DestroyObject(visual);
    EXPECT_GT(params->mPlayerMarkerOffset.y, 0.0f) << "above the head";
    EXPECT_EQ(Qorv::Color(230, 30, 30, 255), params->mPlayer1Color);
    EXPECT_EQ(Qorv::Color(0, 220, 220, 255), params->mPlayer2Color);
    EXPECT_EQ(3.0f, params->mfIdleAnimationDelay);
    EXPECT_EQ(2, params->miIdleSpecialCount);
}

// The disintegrator's own block: six shots, 0.3 s apart, of "DisintShot" with
// its looks, each with a "Pew"; the level's script asks to hear when Zeth's
// is half empty. The ammunition manager drops DNA or disintegrator shots.
TEST_F(DemoAlienData, TheDisintegratorFiresDisintShotsWithAPewAndTheAmmoManagerDropsItsAmmunition)
{
    EXPECT_EQ(std::string::npos, mLog.find("warning")) << mLog;
    ASSERT_NE(nullptr, CGameModeMain::spMain->GetZethParams());
    // Weapon blocks carry no name of their own: the alien's block names it.
    CGameObject* named = CGameModeMain::spMain->GetZethParams()->mpDisintegratorParamBlock;
    ASSERT_NE(nullptr, named);
    auto* block =
        static_cast<CParamBlockWeaponDisintegrator*>(named->GetAs(&CParamBlockWeaponDisintegrator::s_ClassInfo));
    ASSERT_NE(nullptr, block) << mLog;
    EXPECT_EQ(6, block->miMaxAmmo);
    EXPECT_FALSE(block->mbInfiniteAmmo) << "a weapon that never empties never calls the script";
    EXPECT_EQ(0.3f, block->maFireRows[0].mfFireDelay);
    EXPECT_EQ(36.0f, block->maFireRows[0].mfRange);
    EXPECT_EQ(20.0f, block->mfAimingSphereRadius);
    EXPECT_EQ(findAs<CProjectileArchetype>("DisintShot"), block->GetProjectileArchetype());
    EXPECT_NE(nullptr, block->GetProjectileArchetype());
    EXPECT_EQ(static_cast<void*>(findAs<CParamBlockProjectileFX>("DisintShotFX")),
              block->maFireRows[0].mpProjectileEffectsParams);
    const CSoundArchetype* pew = findAs<CSoundArchetype>("Pew");
    ASSERT_NE(nullptr, pew);
    EXPECT_EQ(static_cast<const void*>(pew), block->mpFireSound);
    EXPECT_NE(static_cast<const void*>(findAs<CSoundArchetype>("Crack")), block->mpFireSound);
    EXPECT_NEAR(std::cos(15.0f * 3.14159265f / 180.0f), block->mTargetingParams.mfConeCosine, 1e-6f);
    EXPECT_EQ(0.5f, block->mTargetingParams.mfConeForgiveness);
    EXPECT_EQ(0.5f, block->mTargetingParams.mfAngleDistancePriority);

    auto* zeth = findAs<CGameOidZeth>("Zeth");
    ASSERT_NE(nullptr, zeth);
    auto* gun = static_cast<CWeaponDisintegrator*>(zeth->GetWeaponByName("disintegrator"));
    ASSERT_NE(nullptr, gun);
    EXPECT_EQ(block, gun->GetTuning());
    EXPECT_EQ(6u, gun->GetAmmoCount());
    EXPECT_STREQ("Level2_HalfEmpty", gun->GetEmptyRatioCallbackName());
    EXPECT_EQ(0.5f, gun->GetEmptyRatioThreshold());

    CAmmoManager* ammo = CAmmoManager::Instance();
    ASSERT_NE(nullptr, ammo);
    EXPECT_EQ(static_cast<CNamedObject*>(ammo), findAs<CAmmoManager>("AmmoManager"));
    auto* dna = findAs<CPickupObjectArchetype>("DNAPickup");
    auto* shots = findAs<CPickupObjectArchetype>("DisintAmmoPickup");
    ASSERT_TRUE(dna && shots);
    ASSERT_EQ(2, ammo->GetArchetypes().GetCount());
    EXPECT_EQ(dna, ammo->GetArchetypes()[0]);
    EXPECT_EQ(shots, ammo->GetArchetypes()[1]);
    EXPECT_EQ(CPickupObject::kPickupDNA, dna->meType);
    EXPECT_EQ(CPickupObject::kPickupDisintegratorAmmo, shots->meType);
    EXPECT_EQ(-1, ammo->GetWeaponTypeFromAmmoType(dna->meType));
    EXPECT_EQ(CGameOidZeth::kWeaponDisintegrator, ammo->GetWeaponTypeFromAmmoType(shots->meType));
    EXPECT_EQ(100u, ammo->GetWeight(CGameOidZeth::kWeaponDisintegrator, 0)) << "no other weapon's ammunition drops";
    EXPECT_EQ(0.25f, ammo->GetCollisionHeight(CAmmoManager::kEjectLight));
}

// The level's first button map, selected as it loads, binds the alien's
// controls to the remote (the README's controls table).
TEST_F(DemoAlienData, TheFirstButtonMapBindsTheAliensControls)
{
    ASSERT_EQ(0, GameControls::GetSelectedButtonMap());
    struct SBinding
    {
        int action;
        uint32_t input; // the remote's
    };
    const SBinding bindings[] = {
        {27, 20}, // stick x
        {28, 21}, // stick y
        {32, 6},  // A: jump and jetpack
        {34, 4},  // 1: next weapon
        {36, 5},  // 2: previous weapon
        {37, 7},  // B: attack
        {38, 19}, // Z: psychokinesis target
        {56, 18}, // C: camera lock
        {85, 10}, // plus: pause
        {80, 3},  // up: the saucer-entry menu
        {81, 3},  // up: leave the saucer
        {65, 3},  // up: enter the mech
        {33, 2},  // down held: the weapon selector
        {52, 7},  // B: the brain battle's shot
        {47, 8},  // minus: leave the snatched body
        {72, 19}, // Z held: the saucer's abduction ray
        {73, 6},  // A: the ray's pickup
        {74, 4},  // 1: the ray abducts a human
        {75, 7},  // B held: the ray drains
        {76, 5},  // 2: the ray drops
        {71, 7},  // B held: the saucer's other weapons fire
        {62, 7},  // B held: the mech's heat beam
        {57, 6},  // A: the mech's hop
        {58, 2},  // down held: the mech's attack menu
        {59, 1},  // right: the mech's next attack
        {60, 1},  // right: the same
        {61, 0},  // left: the mech's previous attack
        {66, 3},  // up: leave the mech
        {67, 2},  // down held: the saucer's weapon selector
        {77, 0},  // left: the saucer's cloak
        {82, 1},  // right: skip the saucer's way in or out
        {63, 19}, // Z: the mech's first grab button
        {64, 18}, // C: the mech's second grab button
    };
    const int entries = GameControls::GetTableEntryCount();
    EXPECT_EQ(GameControls::kFrameworkActions + int(std::size(bindings)), entries);
    for (const SBinding& binding : bindings)
    {
        SCOPED_TRACE(binding.action);
        int found = 0;
        for (int i = GameControls::kFrameworkActions; i < entries; ++i)
            if (GameControls::sGameControls[i].muVirtualButton == binding.action)
            {
                ++found;
                EXPECT_EQ(binding.input, GameControls::sGameControls[i].muInput);
            }
        EXPECT_EQ(1, found);
    }
}

} // namespace
