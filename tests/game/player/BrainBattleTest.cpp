// The brain battle: the tuning blocks as a level stream links them, and the
// battle played against a victim prop in front of player 0's view: how many
// targets a victim gives, which generator places them, which target a shot
// destroys, the regeneration countdown, the plane's distance, the upgrade
// level's tuning, that playing allocates nothing, and the alien's side.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/sound/Event.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CBrainBattleMesh.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/player/zeth/CWiiBrainBattleParamsPerHud.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

constexpr float kBattleTick = 0.125f; // exact in binary: countdowns reach 0 exactly

// ---- the blocks as a level links them ----

constexpr uint64_t kBattleLookId = 0x7800000001ull;
// The ids tie the stream's objects together, and the tests use them to look up the linked objects
// in the registry.
constexpr uint64_t kBattleHudId = 0x7800000002ull;
constexpr uint64_t kBattleParamsId = 0x7800000003ull;
constexpr uint64_t kBattleBuzzId = 0x7800000004ull;

// Builds a small level stream in memory and loads it, so the tuning blocks go through the real
// property and link steps. The property tables must exist before any object is loaded, and they
// are built from the registered structures, so the registry comes first.
class BrainBattleLinkTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The handler is registered for the whole process, so it is set up just when no earlier
        // test has done so.
        if (!Qorv::AssetHandler::FindHandler("RENDEROB"))
            Qorv::RenderObjectHandler::Init();
        CEffect::InitGlobalLists();
        QorvTest::StartLevelScope();
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        // The table is freed first, then the objects go with the base fixture, and the registry
        // and the level scope are closed after them.
        Qorv::PropertyObjectFactory::FreePropertyListTable();
        ObjectModelTest::TearDown();
        Qorv::InitStructRegistry::Shutdown();
        QorvTest::StopLevelScope();
    }
    // A level with a target look, a per-HUD block under the given name and
    // class, and a battle block naming the look for the kinds not omitted.
    CWiiBrainBattleParams* Load(const std::string& omittedMesh, const char* hudName = "PerHudBrainBattleParams",
                                const char* hudClass = "CWiiBrainBattleParamsPerHud")
    {
        StreamWriter writer;
        writer.AddObject(kBattleLookId, "CMeshArchetype", "TargetLook");
        writer.AddObject(kBattleBuzzId, "CVibration", "HitBuzz")
            .List("CVibration", PropertyListBuilder().Float("Level", 1).Float("Sustain Duration", 0.1f));
        PropertyListBuilder hud;
        // Most values differ from each other and are spread over different levels, so a label
        // stored in the wrong array or slot shows up as a wrong number.
        hud.Float("Cam-To-Targ Plane Dist %", 0.4f).Float("Plane Min Dist", 2).Float("Cluster Radius Lv1", 0.7f);
        hud.Float("Switch Interval Lv2", 3).Float("Speed Clip Lv0", 5).Float("Velocity Mod Lv2", 0.9f);
        // The class is used for both the object and its property list, so a test can put an object
        // of another class under the expected name.
        writer.AddObject(kBattleHudId, hudClass, hudName).List(hudClass, hud);
        PropertyListBuilder list;
        list.Float("Target Radius", 0.5f).Instance("Target Hit Vib.", kBattleBuzzId);
        // The label named by the caller is left out; an empty string matches none of the three, so
        // the block is then complete.
        for (const char* label :
             {"Target Mesh Arch- Transmogrify", "Target Mesh Arch- Hypnotize", "Target Mesh Arch- Bodysnatch"})
            if (omittedMesh != label)
                list.Instance(label, kBattleLookId);
        writer.AddObject(kBattleParamsId, "CWiiBrainBattleParams", "BrainBattleParams")
            .List("CWiiBrainBattleParams", list);
        // Only the load is captured. The text is kept in mLog so a test can search it or print it
        // when a check fails.
        testing::internal::CaptureStderr();
        QorvTest::LoadStreamChunks(writer);
        mLog = testing::internal::GetCapturedStderr();
        // A block that failed to link has been destroyed, so the lookup gives null and the caller
        // can test for that.
        return static_cast<CWiiBrainBattleParams*>(Qorv::UidRegistry::Lookup(kBattleParamsId));
    }

    std::string mLog;
};

TEST_F(BrainBattleLinkTest, AWholeBlockFindsItsPerHudBlockByNameAndKeepsTheRadiusSquared)
{
    CWiiBrainBattleParams* params = Load("");
    ASSERT_NE(nullptr, params) << mLog;
    // The stream holds 0.5 and the linked block 0.25: the radius is squared once at link, ready to
    // compare with squared distances. Squaring it again would shrink the targets.
    EXPECT_FLOAT_EQ(0.25f, params->mfTargetRadius);
    const void* look = Qorv::UidRegistry::Lookup(kBattleLookId);
    for (unsigned int kind = 0; kind < CWiiBrainBattle::kNumMeshKinds; ++kind)
        EXPECT_EQ(look, static_cast<const void*>(params->GetTargetMeshArchetype(kind))) << kind;
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kBattleBuzzId), static_cast<void*>(params->mpTargetHitVib));
    // The battle block's list never mentions the per-HUD block, so this pointer can only come from
    // the search by name. ASSERT, because the block is dereferenced next.
    ASSERT_EQ(Qorv::UidRegistry::Lookup(kBattleHudId), static_cast<void*>(params->mpPerHudParams));

    // Each label lands in its level's slot of its array.
    const CWiiBrainBattleParamsPerHud& hud = *params->mpPerHudParams;
    EXPECT_FLOAT_EQ(0.4f, hud.mfCamToTargPlaneDist);
    EXPECT_FLOAT_EQ(2.0f, hud.mfPlaneMinDist);
    EXPECT_FLOAT_EQ(0.7f, hud.mafClusterRadius[1]);
    EXPECT_FLOAT_EQ(3.0f, hud.mafSwitchInterval[2]);
    EXPECT_FLOAT_EQ(5.0f, hud.mafSpeedClip[0]);
    EXPECT_FLOAT_EQ(0.9f, hud.mafVelocityMod[2]);
    // Slots of the same arrays that the stream did not set must remain 0.
    EXPECT_EQ(0.0f, hud.mafClusterRadius[0] + hud.mafSwitchInterval[1] + hud.mafAccelNormalizer[0]);
}

// One way to break the link: an empty mesh label leaves none out, and the name and class describe
// the per-HUD block to write.
struct SLinkFailure
{
    const char* mpOmittedMesh;
    const char* mpHudName;
    const char* mpHudClass;
    // The part of the log that names the cause; the message about the destroyed block is checked
    // separately.
    const char* mpExpected;
};

class BrainBattleLinkFailureTest : public BrainBattleLinkTest, public testing::WithParamInterface<SLinkFailure>
{};

TEST_P(BrainBattleLinkFailureTest, WithoutAMeshOrThePerHudBlockTheLinkFailsLogged)
{
    const SLinkFailure& c = GetParam();
    // Each case breaks one thing, so a null result together with the expected text shows that this
    // lack alone stops the link.
    EXPECT_EQ(nullptr, Load(c.mpOmittedMesh, c.mpHudName, c.mpHudClass));
    EXPECT_NE(std::string::npos, mLog.find(c.mpExpected)) << mLog;
    EXPECT_NE(std::string::npos, mLog.find("BrainBattleParams failed to link and is destroyed")) << mLog;
}

// The last two cases cover both halves of the search: a block of the right class under another
// name, and the right name on an object of another class.
INSTANTIATE_TEST_SUITE_P(
    EachLack, BrainBattleLinkFailureTest,
    testing::Values(
        SLinkFailure{"Target Mesh Arch- Transmogrify", "PerHudBrainBattleParams", "CWiiBrainBattleParamsPerHud",
                     "\"Target Mesh Arch- Transmogrify\" is not set"},
        SLinkFailure{"Target Mesh Arch- Hypnotize", "PerHudBrainBattleParams", "CWiiBrainBattleParamsPerHud",
                     "\"Target Mesh Arch- Hypnotize\" is not set"},
        SLinkFailure{"Target Mesh Arch- Bodysnatch", "PerHudBrainBattleParams", "CWiiBrainBattleParamsPerHud",
                     "\"Target Mesh Arch- Bodysnatch\" is not set"},
        SLinkFailure{"", "OtherHud", "CWiiBrainBattleParamsPerHud", "no \"PerHudBrainBattleParams\" of class"},
        SLinkFailure{"", "PerHudBrainBattleParams", "CVibration", "no \"PerHudBrainBattleParams\" of class"}));

// ---- the battle played ----

// The alien with its psychokinesis target in reach.
class BattleZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_brainBattleLost;
    using CGameOidZeth::_brainBattleWon;
    using CGameOidZeth::_isInBrainBattle;
    using CGameOidZeth::_isTransmogrifyComplete;
    using CGameOidZeth::HandleBrainBattle;
    // Ties the alien to the player and sets the active flag directly, without going through the
    // player's own change of avatar.
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void SetPKTarget(CGameOidProp* prop) { mpPKTarget = prop; }
    void SetPKMode(bool on) { mFlagsB.mbPKMode = on; }
};

// Plays the battle without a level: tuning blocks, sounds, player, view and victims are made by
// hand. The battle is made on first use, so a test can change the tuning before that, or reset the
// battle to start afresh.
class BrainBattleTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        // The inventory holds the upgrade level. After the reset the tests here work with the
        // tuning in slot 0 unless they raise the level.
        CInventoryManager::Instance()->Reset();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;

        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        // The loop is the battle's continuing sound; the two others are played once per shot and
        // counted by their archetype.
        mpLoop.reset(QorvTest::MakeSingleArchetype("BattleLoop", SoundManager::kCategorySFX,
                                                   CSoundArchetype::kSoundTypeLooping, 1));
        mpPop.reset(QorvTest::MakeSingleArchetype("TargetPop", SoundManager::kCategorySFX,
                                                  CSoundArchetype::kSoundTypeFireAndForget));
        mpMiss.reset(QorvTest::MakeSingleArchetype("TargetMiss", SoundManager::kCategorySFX,
                                                   CSoundArchetype::kSoundTypeFireAndForget));

        // Still targets heaped on the plane's centre unless a test moves them.
        mpHud.reset(new CWiiBrainBattleParamsPerHud());
        // Half the way to the victim, but not nearer than 2: with the victim 20 ahead the plane
        // lies 10 in front of the eye.
        mpHud->mfCamToTargPlaneDist = 0.5f;
        mpHud->mfPlaneMinDist = 2.0f;
        for (unsigned int level = 0; level < CWiiBrainBattleParamsPerHud::kNumLevels; ++level)
        {
            // A factor of 1 means no damping. With cluster radius, pull and speed limit left at 0,
            // targets start at the centre and stay there, so a shot at the centre hits them.
            mpHud->mafVelocityMod[level] = 1.0f;
            mpHud->mafSwitchInterval[level] = 1.0f;
        }
        mpLook = MakeMeshArchetype();
        mpParams.reset(new CWiiBrainBattleParams());
        mpParams->mpPerHudParams = mpHud.get();
        mpParams->mpTargetMeshTransmogrify = mpLook;
        mpParams->mpTargetMeshHypnotize = mpLook;
        mpParams->mpTargetMeshBodysnatch = mpLook;
        mpParams->mfTargetRadius = 0.25f; // squared, as loaded
        mpParams->mpLoopSound = mpLoop.get();
        mpParams->mpTargetDestructionSound = mpPop.get();
        mpParams->mpTargetMissSound = mpMiss.get();

        // Player 0 with its view: the camera 10 behind the origin, looking along +z.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpBlock->SetDefaults();
        mpBlock->mpPhysicsParamBlock = nullptr;
        mpMode->mpZethParams = mpBlock.get();
        // Views are set up just if there are none yet, since another test in the same process may
        // already have made them.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpPlayer = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpPlayer);
        CCamera* camera = mpPlayer->GetCamera(mpPlayer->GetCurrentCameraType());
        ASSERT_NE(nullptr, camera);
        camera->mData.mPosition = Vector3(0.0f, 1.0f, -10.0f);
        camera->mData.mLookAt = Vector3(0.0f, 1.0f, 0.0f);
        mpView = mpPlayer->GetView();
        mpView->SetCamera(CLocalPlayer::CameraIdOf(mpPlayer->GetCurrentCameraType(), 0));
        // The view takes over the camera when it is managed, so this comes before the eye position
        // is read. A step of 0 s lets no time pass.
        mpView->Manage(0.0f);
        mpView->GetPosition(mEye);
    }
    // The alien and the battle go first, as they refer to the victims, the tuning and the sounds.
    // Victims go before their parameter blocks, and sounds are shut down before their archetypes
    // are freed.
    void TearDown() override
    {
        mpZeth.reset();
        mpBattle.reset();
        for (CGameOidProp* prop : mVictims)
            CGameObject::DestroyObject(prop);
        mVictims.clear();
        mVictimBlocks.clear();
        CPlayerManager::Shutdown();
        // The update, the pumped audio frames and the reset let playing sounds end while their
        // archetypes still exist.
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpLoop.reset();
        mpPop.reset();
        mpMiss.reset();
        mpParams.reset();
        mpHud.reset();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        // The game mode holds a plain pointer to this block, so the block is freed after the mode.
        mpBlock.reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
    }
    // A victim of that many brain particles, 20 in front of the camera.
    CGameOidProp* Victim(int particles)
    {
        // Each victim gets its own block, held by a unique pointer, so its address stays the same
        // when more victims are added and the vector grows.
        mVictimBlocks.emplace_back(new CParamBlockProp());
        CParamBlockProp& block = *mVictimBlocks.back();
        block.mfMaxHealth = 10.0f;
        // The regeneration time for upgrade levels 0 and 2; level 1 is left alone, and the tuning
        // test expects 0 for it.
        block.mafBrainBattleRegenRate[0] = 1.0f;
        block.mafBrainBattleRegenRate[2] = 4.0f;
        block.miNumBrainBattleParticles = particles;
        auto* prop = new CGameOidProp();
        prop->SetPropParameterBlock(&block);
        prop->InitializePosition(Vector3(0.0f, 0.0f, 10.0f), Qorv::Quat());
        // The fixture keeps the plain pointer to destroy the prop in TearDown; the caller doesn't
        // own it.
        mVictims.push_back(prop);
        return prop;
    }
    // Makes the battle when it is first asked for, without an owner. After a reset the next call
    // makes a new one, which is needed for a fresh start because Engage is ignored while a battle
    // is engaged.
    CWiiBrainBattle& Battle()
    {
        if (!mpBattle)
            mpBattle.reset(new CWiiBrainBattle(mpParams.get(), nullptr));
        return *mpBattle;
    }
    // One update, aiming at the plane's centre when shooting; the victim point 20 ahead.
    void Step(bool shoot, float dt = kBattleTick)
    {
        // The eye is at (0, 1, -10), so this point is 20 straight ahead and the plane's centre
        // comes to (0, 1, 0).
        const Vector3 victim(0.0f, 1.0f, 10.0f);
        // The aim is the plane's centre, so the tests that shoot first run one update without a
        // shot to have the plane placed.
        Battle().Update(dt, mpView, victim, shoot, Battle().GetPlaneCentre());
    }
    // Bit i stands for target i: with three targets, 0x6 means that 1 and 2 live and 0 is dead. It
    // reads the battle directly and does not make one, so Battle() must have been called before.
    unsigned int AliveMask() const
    {
        unsigned int mask = 0;
        for (unsigned int i = 0; i < CWiiBrainBattle::kMaxTargets; ++i)
            mask |= mpBattle->GetTarget(i).mbAlive ? 1u << i : 0u;
        return mask;
    }
    // Sounding once the sound manager has run, audible or not.
    static bool Sounding(const CSound* sound)
    {
        // The status is brought up to date first, as a sound just started or stopped changes state
        // when the manager runs. Muted counts too, since the test is about the loop running and
        // not about its volume.
        SoundManager::Update(0.0f);
        const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
        return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
    }
    // Counts the one-shot sounds now held by the manager. Earlier ones may still be there, so
    // tests compare the number before and after a shot.
    unsigned int SoundsOf(const CSoundArchetype* archetype) const
    {
        unsigned int count = 0;
        for (unsigned int i = 0; i < SoundManager::GetFireAndForgetCount(); ++i)
            count += SoundManager::GetFireAndForget(i)->GetArchetype() == archetype ? 1u : 0u;
        return count;
    }

    DiscScratch mDisc;
    std::unique_ptr<CSoundArchetype> mpLoop;
    std::unique_ptr<CSoundArchetype> mpPop;
    std::unique_ptr<CSoundArchetype> mpMiss;
    std::unique_ptr<CWiiBrainBattleParamsPerHud> mpHud;
    std::unique_ptr<CWiiBrainBattleParams> mpParams;
    // One look is shared by all three mesh kinds; the parameter block just points to it.
    CMeshArchetype* mpLook = nullptr;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    std::vector<std::unique_ptr<CParamBlockProp>> mVictimBlocks;
    std::vector<CGameOidProp*> mVictims;
    std::unique_ptr<CWiiBrainBattle> mpBattle;
    std::unique_ptr<BattleZeth> mpZeth;
    CGameMode* mpSavedMode = nullptr;
    // Deleted by hand in TearDown, after the saved mode is in force again.
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CLocalPlayer* mpPlayer = nullptr;
    CView* mpView = nullptr;
    // The eye as the view reports it; expected plane positions are measured from here.
    Vector3 mEye;
};

// The meshes are all made with the battle, drawn over the scene in the last
// phase, and only those of live targets are in the render world.
TEST_F(BrainBattleTest, TheBattleMakesItsFortyFiveMeshesUpFrontAndDrawsLiveTargetsOverTheScene)
{
    CWiiBrainBattle& battle = Battle();
    // Fifteen targets with one mesh for each of the three kinds make the 45. All of them exist but
    // are disabled before any victim is engaged.
    for (unsigned int i = 0; i < CWiiBrainBattle::kMaxTargets; ++i)
        for (CBrainBattleMesh* mesh : battle.GetTarget(i).mapMeshes)
        {
            ASSERT_NE(nullptr, mesh);
            EXPECT_FALSE(mesh->IsEnabled());
            EXPECT_EQ(&CDepthBiasAddShader::GetInstance(), mesh->GetGfxObject()->GetEffectShader());
        }
    EXPECT_FALSE(battle.IsEngaged());
    battle.Engage(Victim(4), CGameOidZeth::kPKAbilityHypnotize);
    // Four live targets put four meshes into the phase, not twelve: of each target just the mesh
    // for the chosen ability is enabled.
    EXPECT_EQ(4u, mpRenderWorld->GetCount(CBrainBattleMesh::kRenderPhase));
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_TRUE(battle.GetTarget(i).mapMeshes[CWiiBrainBattle::kMeshHypnotize]->IsEnabled()) << i;
    battle.Disengage();
    EXPECT_FALSE(battle.IsEngaged());
    EXPECT_EQ(0u, AliveMask());
    // Disengaging takes the meshes out of the render world but keeps them for the next battle.
    EXPECT_EQ(0u, mpRenderWorld->GetCount(CBrainBattleMesh::kRenderPhase));
}

// Engaging a victim of 0 particles is won at once; more than the 15 records
// hold are fought as 15; the ability picks the mesh kind.
TEST_F(BrainBattleTest, TheVictimsParticlesGiveTheTargetsUpToFifteen)
{
    // The particle count given, the ability used, and the number of targets and the mesh kind that
    // must result.
    struct SCase
    {
        int miParticles;
        int miAbility;
        unsigned int muTargets;
        uint8_t muKind;
    };
    // Both limits are covered: 15 fits exactly, 16 is cut to 15, and -2 counts as 0.
    const SCase cases[] = {
        {0, CGameOidZeth::kPKAbilityTransmogrify, 0, CWiiBrainBattle::kMeshTransmogrify},
        {3, CGameOidZeth::kPKAbilityHypnotize, 3, CWiiBrainBattle::kMeshHypnotize},
        {15, CGameOidZeth::kPKAbilityBodySnatch, 15, CWiiBrainBattle::kMeshBodySnatch},
        {16, CGameOidZeth::kPKAbilityTransmogrify, 15, CWiiBrainBattle::kMeshTransmogrify},
        {-2, CGameOidZeth::kPKAbilityBodySnatch, 0, CWiiBrainBattle::kMeshBodySnatch},
    };
    for (const SCase& c : cases)
    {
        // A new battle for every case, because the one before is still engaged and would ignore
        // the next Engage.
        mpBattle.reset();
        testing::internal::CaptureStderr();
        Battle().Engage(Victim(c.miParticles), c.miAbility);
        const std::string log = testing::internal::GetCapturedStderr();
        CWiiBrainBattle& battle = Battle();
        // A victim without targets still leaves the battle engaged; it is just won already.
        EXPECT_TRUE(battle.IsEngaged()) << c.miParticles;
        EXPECT_EQ(c.muTargets, battle.GetTargetCount()) << c.miParticles;
        EXPECT_EQ(c.muTargets, battle.GetNumTargetsAlive()) << c.miParticles;
        EXPECT_EQ(c.muTargets == 0, battle.IsBrainBattleWon()) << c.miParticles;
        // The lowest bits are set, one per target: 3 targets give 0x7, 15 give 0x7FFF and none
        // gives 0.
        EXPECT_EQ((1u << c.muTargets) - 1u, AliveMask()) << c.miParticles;
        for (unsigned int i = 0; i < c.muTargets; ++i)
            EXPECT_EQ(c.muKind, battle.GetTarget(i).muMeshKind) << c.miParticles;
        // Just the case of 16 is over the limit and logged; the negative count is taken as 0
        // without this message.
        EXPECT_EQ(c.miParticles > 15, log.find("brain particles; 15 are fought") != std::string::npos) << log;
        Step(false);
        EXPECT_EQ(c.muTargets, battle.GetNumTargetsAlive()) << "nothing dies or revives on its own";
    }
}

// Positions and velocities come from the local generator, two draws a target
// in turn; the cluster picker from the default one, a draw a target. A second Engage
// while engaged changes nothing.
TEST_F(BrainBattleTest, TargetsArePlacedByTheLocalGeneratorAndGivenClustersByTheDefaultOne)
{
    mpHud->mafClusterRadius[0] = 2.0f;
    mpHud->mafSpeedClip[0] = 3.0f;
    CWiiBrainBattle& battle = Battle();
    CGameOidProp* victim = Victim(2);
    // The battle and both victims are made before the generators are seeded, so anything drawn
    // while making them can't shift the sequence checked below.
    CGameOidProp* another = Victim(7);
    const uint32_t savedLocal = gLclRandom.GetState();
    const uint32_t savedDefault = Qorv::gDefaultRandom.GetState();
    gLclRandom.SetSeed(1234u);
    Qorv::gDefaultRandom.SetSeed(99u);
    // Twins with the same seeds as the game's two generators. Drawing from them in the same order
    // predicts each value, so a change in the order or number of draws fails the test.
    Qorv::Random local(1234u);
    Qorv::Random picker(99u);
    battle.Engage(victim, CGameOidZeth::kPKAbilityTransmogrify);
    for (unsigned int i = 0; i < 2; ++i)
    {
        const CWiiBrainBattle::STarget& target = battle.GetTarget(i);
        // For each target the first angle places it and the second gives its direction. They are
        // drawn before the checks, so the order does not depend on how the expressions are
        // evaluated.
        const float a = local.frand(Qorv::kTwoPi);
        const float b = local.frand(Qorv::kTwoPi);
        // Targets start on a circle at 0.9 of the cluster radius, here 1.8, with sine for x and
        // cosine for y.
        EXPECT_FLOAT_EQ(0.9f * 2.0f * std::sin(a), target.mPosition.x) << i;
        EXPECT_FLOAT_EQ(0.9f * 2.0f * std::cos(a), target.mPosition.y) << i;
        // The starting speed is half the limit, here 1.5.
        EXPECT_FLOAT_EQ(0.5f * 3.0f * std::sin(b), target.mVelocity.x) << i;
        EXPECT_FLOAT_EQ(0.5f * 3.0f * std::cos(b), target.mVelocity.y) << i;
        // The draw picks one of five cluster points.
        EXPECT_EQ(picker.urand(5), target.muCluster) << i;
    }
    EXPECT_EQ(picker.GetState(), Qorv::gDefaultRandom.GetState()) << "one draw a target";

    // A copy, so it still holds the old position if the second Engage should move the target.
    const Qorv::Vector2 first = battle.GetTarget(0).mPosition;
    // A different victim with 7 particles and another ability: had it been accepted, the count,
    // the mesh kind and the generator state would all differ.
    battle.Engage(another, CGameOidZeth::kPKAbilityHypnotize);
    EXPECT_EQ(2u, battle.GetTargetCount());
    EXPECT_EQ(CWiiBrainBattle::kMeshTransmogrify, battle.GetTarget(0).muMeshKind);
    EXPECT_EQ(first.x, battle.GetTarget(0).mPosition.x);
    EXPECT_EQ(picker.GetState(), Qorv::gDefaultRandom.GetState());
    // Both generators are shared by the whole process, so they go back to their saved states for
    // the tests that follow.
    gLclRandom.SetSeed(savedLocal);
    Qorv::gDefaultRandom.SetSeed(savedDefault);
}

// Two targets on the same spot: each shot destroys only the lower-indexed
// one, with its sound; a shot past them is a miss at the pointer.
TEST_F(BrainBattleTest, AShotDestroysOnlyTheLowestIndexedTargetUnderThePointer)
{
    CWiiBrainBattle& battle = Battle();
    battle.Engage(Victim(2), CGameOidZeth::kPKAbilityTransmogrify);
    // Places the plane and the targets before the first shot is aimed.
    Step(false);
    const unsigned int pops = SoundsOf(mpPop.get());
    Step(true);
    // Both targets are under the pointer, but one shot clears bit 0 and leaves bit 1, which is
    // 0x2.
    EXPECT_EQ(0x2u, AliveMask());
    EXPECT_FALSE(battle.GetTarget(0).mapMeshes[0]->IsEnabled());
    EXPECT_TRUE(battle.GetTarget(1).mapMeshes[0]->IsEnabled());
    EXPECT_EQ(pops + 1, SoundsOf(mpPop.get()));

    const unsigned int misses = SoundsOf(mpMiss.get());
    // Aimed 3 above the centre: the squared distance of 9 is far beyond the squared radius of
    // 0.25, so the remaining target is missed.
    battle.Update(kBattleTick, mpView, Vector3(0.0f, 1.0f, 10.0f), true, battle.GetPlaneCentre() + Vector3(0, 3, 0));
    EXPECT_EQ(0x2u, AliveMask());
    EXPECT_EQ(misses + 1, SoundsOf(mpMiss.get()));

    Step(true);
    EXPECT_EQ(0u, AliveMask());
    EXPECT_TRUE(battle.IsBrainBattleWon());
}

// The first kill from a full swarm starts the countdown, a second lets it run
// on, a revival (the first dead target, where it died) restarts it; once the
// last target dies nothing comes back, even when a revival was due.
TEST_F(BrainBattleTest, TheRegenerationCountdownStartsAtTheFirstKillAndTheLastKillWins)
{
    CWiiBrainBattle& battle = Battle();
    battle.Engage(Victim(3), CGameOidZeth::kPKAbilityTransmogrify);
    Step(false);
    // The regeneration time at level 0 is 1 s, or eight ticks of 0.125 s. The kill sets the
    // countdown to 1 and the same update takes off one tick, leaving 0.875.
    Step(true);
    EXPECT_EQ(0x6u, AliveMask());
    EXPECT_NEAR(1.0f - kBattleTick, battle.GetRegenCountdown(), 1e-5f) << "starts, then runs this update";
    Step(true);
    EXPECT_EQ(0x4u, AliveMask());
    EXPECT_NEAR(1.0f - 2 * kBattleTick, battle.GetRegenCountdown(), 1e-5f) << "the second kill lets it run";
    // Kept to show that the target returns where it was hit and not at a newly drawn place.
    const Vector3 diedAt = battle.GetTarget(0).mWorld;
    // Five ticks bring the countdown from 0.75 to 0.125, so nothing may have come back yet; the
    // sixth takes it to 0.
    for (int i = 0; i < 5; ++i)
        Step(false);
    EXPECT_EQ(0x4u, AliveMask());
    Step(false);
    // Targets 0 and 1 are both dead, and just the lower one returns: 0x5 is targets 0 and 2.
    EXPECT_EQ(0x5u, AliveMask()) << "the first dead target comes back";
    EXPECT_TRUE(battle.GetTarget(0).mapMeshes[0]->IsEnabled());
    // Target 1 is still dead, so the countdown starts over at the full second.
    EXPECT_NEAR(1.0f, battle.GetRegenCountdown(), 1e-5f);
    QorvTest::ExpectNearVector(diedAt, battle.GetTarget(0).mWorld, 1e-5f);
    EXPECT_EQ(2u, battle.GetNumTargetsAlive());

    // Kill both, the last as the countdown runs out: the battle is won and stays won.
    for (int i = 0; i < 6; ++i)
        Step(false);
    Step(true);
    EXPECT_NEAR(kBattleTick, battle.GetRegenCountdown(), 1e-6f);
    Step(true);
    EXPECT_EQ(0u, AliveMask());
    EXPECT_TRUE(battle.IsBrainBattleWon());
    // Thirty ticks are 3.75 s, more than three regeneration times, so a revival that was merely
    // postponed would show.
    for (int i = 0; i < 30; ++i)
        Step(false);
    EXPECT_EQ(0u, AliveMask());
    EXPECT_TRUE(battle.IsBrainBattleWon());
}

// The plane lies at its fraction of the way to the victim, pushed out to the
// minimum distance along the same line; a victim at the eye pushes it along z.
TEST_F(BrainBattleTest, APlaneNearerThanTheMinimumDistanceIsPushedOut)
{
    struct SCase
    {
        Vector3 mVictimOffset; // from the eye
        Vector3 mExpectedOffset;
    };
    // With a fraction of 0.5 and a minimum of 2: 20 gives 10; 3 gives 1.5 and is pushed out to 2;
    // 2 gives 1 and also becomes 2. At distance 0 there is no direction to follow, so +z is used.
    const SCase cases[] = {
        {Vector3(0, 0, 20), Vector3(0, 0, 10)},
        {Vector3(0, 3, 0), Vector3(0, 2, 0)},
        {Vector3(2, 0, 0), Vector3(2, 0, 0)},
        {Vector3(0, 0, 0), Vector3(0, 0, 2)},
    };
    CWiiBrainBattle& battle = Battle();
    battle.Engage(Victim(1), CGameOidZeth::kPKAbilityTransmogrify);
    for (const SCase& c : cases)
    {
        // The victim point is passed in directly, so the prop the battle is engaged with doesn't
        // have to move.
        battle.Update(kBattleTick, mpView, mEye + c.mVictimOffset, false, mEye);
        QorvTest::ExpectNearVector(mEye + c.mExpectedOffset, battle.GetPlaneCentre(), 1e-5f);
    }
    // A target at (u, v) stands at centre + right × u + up × v, right being the view's negated left.
    mpHud->mafClusterRadius[0] = 1.0f;
    mpHud->mafAccelNormalizer[0] = 1.0f;
    mpHud->mafSpeedClip[0] = 1.0f;
    Step(false);
    const CWiiBrainBattle::STarget& target = battle.GetTarget(0);
    // The expected point is worked out from the position the target has after the update, so this
    // checks the conversion to world space and not the motion.
    const Vector3 expected =
        battle.GetPlaneCentre() - mpView->GetLeftRef() * target.mPosition.x + mpView->GetUpRef() * target.mPosition.y;
    QorvTest::ExpectNearVector(expected, target.mWorld, 1e-5f);
    // The mesh must be moved together with the target, otherwise the player would aim at a place
    // that can't be hit.
    Vector3 drawn;
    target.mapMeshes[0]->GetProvidedPos(drawn);
    QorvTest::ExpectNearVector(expected, drawn, 1e-5f);
}

// Each upgrade level reads its own cluster radius, speed limit and switch
// interval; the damping applies once an update whatever its length.
TEST_F(BrainBattleTest, TheUpgradeLevelChoosesTheMotionTuning)
{
    for (unsigned int level = 0; level < 3; ++level)
    {
        // Radius 1, 2, 3, speed limit 10, 20, 30 and switch interval 0.5, 1.5, 2.5: each level has
        // its own numbers, so reading a neighbour's slot is noticed.
        mpHud->mafClusterRadius[level] = 1.0f + static_cast<float>(level);
        mpHud->mafSpeedClip[level] = 10.0f * (1.0f + static_cast<float>(level));
        mpHud->mafSwitchInterval[level] = 0.5f + static_cast<float>(level);
        mpHud->mafVelocityMod[level] = 0.5f;
    }
    for (unsigned int level = 0; level < 3; ++level)
    {
        // The level is set before the new battle engages, so the values checked below belong to
        // it.
        CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeablePKBrainBattle, 0, level);
        mpBattle.reset();
        CWiiBrainBattle& battle = Battle();
        battle.Engage(Victim(1), CGameOidZeth::kPKAbilityTransmogrify);
        const float radius = 1.0f + static_cast<float>(level);
        // Five points lie evenly on the circle, 1.256637 being a fifth of a full turn. Sine gives
        // x and cosine y, so point 0 sits straight up at (0, radius).
        EXPECT_NEAR(0.0f, battle.GetClusterPoint(0).x, 1e-6f) << level;
        EXPECT_NEAR(radius, battle.GetClusterPoint(0).y, 1e-5f) << level;
        EXPECT_NEAR(radius * std::sin(1.256637f), battle.GetClusterPoint(1).x, 1e-5f) << level;
        EXPECT_NEAR(radius * std::cos(1.256637f * 4), battle.GetClusterPoint(4).y, 1e-5f) << level;
        const Qorv::Vector2 v = battle.GetTarget(0).mVelocity;
        // Targets start at half the speed limit: 5, 10 and 15 for the three levels.
        EXPECT_NEAR(5.0f * (1.0f + static_cast<float>(level)), std::hypot(v.x, v.y), 1e-4f) << level;
        EXPECT_FLOAT_EQ(0.5f + static_cast<float>(level), battle.GetClusterSwitchCountdown()) << level;
        // These are the rates given to the victim, 1 for level 0 and 4 for level 2, with level 1
        // never set.
        EXPECT_FLOAT_EQ(level == 2 ? 4.0f : (level == 0 ? 1.0f : 0.0f), battle.GetRegenTime()) << level;
    }
    // No pull: an update of any length halves the velocity.
    for (float dt : {0.1f, 0.3f})
    {
        mpBattle.reset();
        CWiiBrainBattle& battle = Battle();
        battle.Engage(Victim(1), CGameOidZeth::kPKAbilityTransmogrify);
        const Qorv::Vector2 before = battle.GetTarget(0).mVelocity;
        Step(false, dt);
        EXPECT_NEAR(before.x * 0.5f, battle.GetTarget(0).mVelocity.x, 1e-5f) << dt;
        EXPECT_NEAR(before.y * 0.5f, battle.GetTarget(0).mVelocity.y, 1e-5f) << dt;
    }
}

// Engaging, playing without a hit and disengaging allocate nothing: the meshes
// and the loop sound were made with the battle.
TEST_F(BrainBattleTest, EngagingAndPlayingAllocateNothing)
{
    // Tuning that makes the targets move. The switch interval of 0.15 s is shorter than two ticks,
    // so cluster switches fall inside the counted stretch of 1.25 s as well.
    mpHud->mafClusterRadius[0] = 1.0f;
    mpHud->mafAccelNormalizer[0] = 2.0f;
    mpHud->mafSpeedClip[0] = 2.0f;
    mpHud->mafSwitchInterval[0] = 0.15f;
    CWiiBrainBattle& battle = Battle();
    ASSERT_NE(nullptr, battle.GetLoopSound());
    // The victim allocates its prop and its block, so it is made before the counter is read.
    CGameOidProp* victim = Victim(15);
    uint64_t allocations = Qorv::Memory::GetAllocationCount();
    battle.Engage(victim, CGameOidZeth::kPKAbilityBodySnatch);
    for (int i = 0; i < 10; ++i)
        Step(false);
    battle.Disengage();
    // The counter only tells a total, so the difference is kept as this stretch's share.
    allocations = Qorv::Memory::GetAllocationCount() - allocations;
    // The sound manager's update may allocate on its own account, so it runs between the two
    // counted stretches.
    SoundManager::Update(0.0f); // a frame ends the stopped loop
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    battle.Engage(victim, CGameOidZeth::kPKAbilityHypnotize);
    Step(false);
    // The second stretch shows that engaging again, with another ability, reuses what the first
    // battle used.
    allocations += Qorv::Memory::GetAllocationCount() - before;
    EXPECT_EQ(0u, allocations);
    EXPECT_TRUE(Sounding(battle.GetLoopSound()));
    battle.Disengage();
    EXPECT_FALSE(Sounding(battle.GetLoopSound()));
}

// The alien's side: with a target it plays the battle on the plane toward the
// point 1 above the target; without one it disengages. Only the brain-battle
// flag in psychokinesis mode counts as being in the battle.
TEST_F(BrainBattleTest, TheAlienPlaysItsBattleWhileItHasATarget)
{
    // Set before Init, because that is where the alien makes its battle from these parameters.
    mpBlock->mpBrainBattleParams = mpParams.get();
    mpZeth.reset(new BattleZeth());
    ASSERT_EQ(0u, mpZeth->Init());
    mpZeth->Drive(mpPlayer);
    CWiiBrainBattle* battle = mpZeth->GetBrainBattle();
    ASSERT_NE(nullptr, battle);
    EXPECT_EQ(mpZeth.get(), battle->GetOwner());
    // The last mesh kind of the last target: if it exists, the set was filled to its end.
    EXPECT_NE(nullptr, battle->GetTarget(14).mapMeshes[2]) << "made at the alien's initialisation";

    CGameOidProp* victim = Victim(2);
    mpZeth->SetPKTarget(victim);
    battle->Engage(victim, CGameOidZeth::kPKAbilityTransmogrify);
    // Two targets are alive, so the battle is not won and the ability is not complete.
    EXPECT_FALSE(mpZeth->_brainBattleWon());
    EXPECT_FALSE(mpZeth->_isTransmogrifyComplete());
    mpZeth->HandleBrainBattle(kBattleTick);
    // Half way from the eye to (0, 1, 10).
    QorvTest::ExpectNearVector((mEye + Vector3(0.0f, 1.0f, 10.0f)) * 0.5f, battle->GetPlaneCentre(), 1e-4f);

    // The flag alone is not enough, and it counts again as not being in the battle once the mode
    // is left.
    mpZeth->FlagsA().mbInBrainBattle = true;
    EXPECT_FALSE(mpZeth->_isInBrainBattle());
    mpZeth->SetPKMode(true);
    EXPECT_TRUE(mpZeth->_isInBrainBattle());
    mpZeth->SetPKMode(false);
    EXPECT_FALSE(mpZeth->_brainBattleLost());

    mpZeth->SetPKTarget(nullptr);
    // The battle is let go by the next update after the target is gone, not at the moment the
    // target is cleared.
    mpZeth->HandleBrainBattle(kBattleTick);
    EXPECT_FALSE(battle->IsEngaged());
    EXPECT_FALSE(mpZeth->_isTransmogrifyComplete()) << "no target";
}

} // namespace
