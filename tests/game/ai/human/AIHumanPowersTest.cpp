// What the alien's powers do to a human: the brain's regeneration, hypnosis
// and the distraction that spreads from it, the zombie turn, the release of
// a snatched body and the saucer's abduction.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/render/COverrideShaders.h"
#include "framework/visual/CMesh.h"
#include "framework/windows/CTextWindow.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Idle.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/text/TableWriter.h"

#include <gtest/gtest.h>

namespace {

using H = CGameOidAIHuman;
using PInv = CInventoryManager;
using Qorv::Vector3;

constexpr uint32_t kPowersTestStart = 700000;

class PowersHuman : public CGameOidAIHuman
{
public:
    void BrainTick(float dt) { _updateBrainHealth(dt); }
    void StateTick(float dt) { _manageState(dt); }
    void SetDesignerType(int32_t type) { miDesignerType = type; }
    void BodyOff() { _disablePhysicsBody(); }
    void Alert(bool show) { _bodysnatchAlert(show); }
    bool BodyOn() const { return GetPhysicsBody() && !(GetPropFlags() & kFlagBodyOutOfWorld); }
    void ReleaseSlotForTest(EAIBehaviors slot) { _storeSlot(slot, nullptr); }
};

class AIHumanPowersTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = kPowersTestStart;
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
        MakeFigure({"idle", "Stunned", "Distraction"}, 8);
        mAI.mfBrainHealth = 100.0f;
        mAI.mfBrainHealthRegenerationRate = 10.0f;
        mAI.mfMaxDeadBrainHealth = 30.0f;
        mAI.mbAllowHypnotize = true;
        mAI.mbAllowBodysnatch = true;
        // The zombie set-up is class-wide: this suite turns humans without one.
        mSavedWorld = CParamBlockWorld::spInstance;
        CParamBlockWorld::spInstance = nullptr;
        H::SetZombieAttackBehavior(nullptr);
        H::SetZombiePropParams(nullptr);
        H::SetZombieAIParams(nullptr, nullptr, nullptr, nullptr);
        H::SetZombieAnimObjects(nullptr, nullptr);
        mDaze.mfRadiusOfEffect = 5.0f;
        mDaze.muContagiousDepth = 1;
        mDaze.mfDuration = 6.0f;
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        mpTable.reset();
        CSpacialManager::DestroyInstance();
        PInv::Instance()->Reset();
        CParamBlockWorld::spInstance = mSavedWorld;
        AIHumanFixture::TearDown();
    }
    PowersHuman* MakeHuman(const char* name, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f), int type = 2)
    {
        auto* human = PlaceHuman<PowersHuman>(name, at, kWithAIBlock);
        human->SetDesignerType(type);
        return human;
    }
    // The default tuning: no hypnosis, no snatch.
    CParamBlockAIHuman mClosedAI;
    // A hypnosis table with the given block at the given levels.
    void Table(CParamBlockBehavior* block, std::initializer_list<unsigned int> levels)
    {
        mpTable.reset(new CHypnosisBehaviors());
        for (unsigned int level : levels)
            mpTable->mapLevels[level] = block;
    }
    static unsigned int General(unsigned int item)
    {
        return PInv::Instance()->GetItemCount(PInv::InventoryItemSpec(static_cast<PInv::EInventoryItemGeneral>(item)));
    }
    static void Tick(H* human, float dt)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(dt);
        human->PreCollideUpdate(dt);
        if (CAnimObject* figure = human->GetAnimOb())
            figure->EarlyUpdate(dt);
    }

    CPhysicsParams mBox;
    CParamBlockBehavior_Distraction mDaze;
    std::unique_ptr<CHypnosisBehaviors> mpTable;
    CParamBlockWorld* mSavedWorld = nullptr;
};

// The brain regains its rate r for the first 5 s, then 10 % more for each
// second past them (1.1r at 6 s, 1.5r at 10 s); hypnosis at level 3 slows
// all of it to a quarter. A dead human regains nothing.
TEST_F(AIHumanPowersTest, TheBrainRegainsAtItsRateThenFasterAndAQuarterUnderLevelThreeHypnosis)
{
    Table(&mDaze, {0, 1, 2, 3});
    struct SCase
    {
        const char* what;
        int level; // -1: not hypnotised
        float scale;
    };
    for (const SCase c : {SCase{"awake", -1, 1.0f}, SCase{"hypnotised, level 3", 3, 0.25f}})
    {
        PowersHuman* human = MakeHuman(c.what);
        if (c.level >= 0)
            human->Hypnotize(c.level);
        human->mfMaxBrainHealth = 1000.0f; // never full within the run
        human->mfBrainHealth = 0.0f;
        const float dt = 0.5f;
        for (int tick = 1; tick <= 20; ++tick)
        {
            const float before = human->GetBrainHealth();
            human->BrainTick(dt);
            const float t = tick * dt;
            const float expected = 10.0f * c.scale * (t > 5.0f ? 1.0f + 0.1f * (t - 5.0f) : 1.0f);
            EXPECT_NEAR(expected, (human->GetBrainHealth() - before) / dt, 1e-3f) << c.what << " at " << t << " s";
        }
    }
    PowersHuman* dead = MakeHuman("Dead");
    dead->mfBrainHealth = 0.0f;
    dead->Die(kInflictorNone);
    dead->BrainTick(1.0f);
    EXPECT_EQ(0.0f, dead->GetBrainHealth());
    EXPECT_EQ(30.0f, dead->GetMaxBrainHealth()) << "a dead brain's maximum";

    // Full again: clamped at the maximum and the ramp starts over.
    PowersHuman* nearly = MakeHuman("Nearly");
    nearly->mfBrainHealth = 99.0f;
    nearly->BrainTick(1.0f);
    EXPECT_EQ(100.0f, nearly->GetBrainHealth());
}

// Hypnosis takes the table's block for the level (or the human's override):
// a distraction is installed without a stun, any other block stuns until its
// animation ends. Without a table, or without a block for the level, nothing
// is installed, nothing stuns and a warning names the human.
TEST_F(AIHumanPowersTest, HypnosisInstallsTheLevelsBlockAndWithoutOneDoesNothing)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    PowersHuman* none = MakeHuman("NoTable");
    none->Hypnotize(0);
    EXPECT_FALSE(none->IsHypnotized());
    EXPECT_EQ(CGameOidProp::kStateIdle, none->GetState());
    EXPECT_EQ(1.0f, none->GetBrainRegenMultiplier());

    CParamBlockBehavior_Idle stand;
    Table(&mDaze, {0});
    PowersHuman* missing = MakeHuman("Level2", Vector3(20.0f, 0.0f, 0.0f));
    missing->Hypnotize(2);
    EXPECT_FALSE(missing->IsHypnotized());
    EXPECT_EQ(CGameOidProp::kStateIdle, missing->GetState());

    PowersHuman* dazed = MakeHuman("Dazed", Vector3(40.0f, 0.0f, 0.0f));
    dazed->Hypnotize(0);
    EXPECT_TRUE(dazed->IsHypnotized());
    EXPECT_EQ(CGameOidProp::kStateIdle, dazed->GetState()) << "a distraction does not stun";
    EXPECT_EQ(1.0f, dazed->GetBrainRegenMultiplier());

    PowersHuman* stunned = MakeHuman("Stunned", Vector3(60.0f, 0.0f, 0.0f));
    stunned->SetOverrideHypnosisBehavior(&stand);
    stunned->Hypnotize(2);
    EXPECT_TRUE(stunned->IsHypnotized()) << "the override needs no table level";
    EXPECT_EQ(H::kStateSimpleTimed, stunned->GetState());
    EXPECT_EQ(H::kTimedHypnosisStun, stunned->GetSimpleTimedSubState());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, stunned->GetBrainRegenMultiplier());

    const std::vector<std::string> infos = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(infos.begin(), infos.end(), "AIHuman: Dazed hypnotised, level 0"));
    EXPECT_EQ(1, std::count(infos.begin(), infos.end(), "AIHuman: Stunned hypnotised, level 2"));
    auto hypnotised = [](const std::string& line) { return line.find(" hypnotised, level ") != std::string::npos; };
    EXPECT_EQ(2, std::count_if(infos.begin(), infos.end(), hypnotised)) << "only these two";
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(),
                            "AIHuman: NoTable not hypnotised: no hypnosis behaviour for level 0"));
    EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(),
                            "AIHuman: Level2 not hypnotised: no hypnosis behaviour for level 2"));
}

// A spread reaches the hypnotisable humans strictly within the radius whose
// hypnotised slot is empty, with its depth, once each; the distraction's
// depth 1 gives them 0, so they spread no further. The level is the
// player's hypnosis upgrade, not the source's.
TEST_F(AIHumanPowersTest, ADistractionSpreadsOnceToEachFreeHumanWithinItsRadius)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Table(&mDaze, {0, 1, 2, 3});
    PowersHuman* source = MakeHuman("Local1");
    PowersHuman* near = MakeHuman("Local2", Vector3(3.0f, 0.0f, 0.0f));
    PowersHuman* high = MakeHuman("Local3", Vector3(0.0f, 30.0f, 4.0f)); // inside the box, beyond the radius
    PowersHuman* edge = MakeHuman("Local4", Vector3(0.0f, 0.0f, 5.0f));  // at the radius
    PowersHuman* stubborn = MakeHuman("Local5", Vector3(-2.0f, 0.0f, 0.0f));
    stubborn->SetAIParameterBlock(&mClosedAI);
    source->Hypnotize(0);
    ASSERT_TRUE(source->IsHypnotized());

    Vector3 at;
    source->GetProvidedPos(at);
    for (int twice = 0; twice < 2; ++twice)
        H::ContagiousDistraction(at, 5.0f, 0, source);
    EXPECT_TRUE(near->IsHypnotized());
    EXPECT_FALSE(high->IsHypnotized());
    EXPECT_FALSE(edge->IsHypnotized());
    EXPECT_FALSE(stubborn->IsHypnotized());
    B_Base* slot = near->GetBehaviorSlot(CGameOidAI::kBehaviorHypnotized);
    ASSERT_NE(nullptr, slot);
    auto* daze = static_cast<B_Distraction*>(slot->GetAs(&B_Distraction::s_ClassInfo));
    ASSERT_NE(nullptr, daze);
    EXPECT_EQ(0u, daze->GetContagionDepth());

    const std::vector<std::string> infos = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(infos.begin(), infos.end(), "AIHuman: Local2 distracted by Local1, depth 0"));
    EXPECT_EQ(
        0, std::count_if(infos.begin(), infos.end(),
                         [](const std::string& line) { return line.find("Local1 distracted") != std::string::npos; }))
        << "the source's slot is full";
    // Its own daze over, the source's next spread still passes it by.
    source->ReleaseSlotForTest(CGameOidAI::kBehaviorHypnotized);
    ASSERT_FALSE(source->IsHypnotized());
    H::ContagiousDistraction(at, 5.0f, 0, source);
    EXPECT_FALSE(source->IsHypnotized()) << "a source does not catch its own daze";

    // Distracted with depth 0 it spreads nothing; with depth 1 it spreads
    // once, then waits out the 2 s interval.
    near->AIDesireDistraction(0, 5.0f);
    for (int tick = 0; tick < 3; ++tick)
        Tick(near, 1.0f);
    EXPECT_FALSE(stubborn->IsHypnotized());
    PowersHuman* late = MakeHuman("Local6", Vector3(3.0f, 0.0f, 2.0f));
    source->AIDesireDistraction(1, 5.0f);
    ASSERT_EQ(H::kStateDistraction, source->GetState());
    Tick(source, 0.1f);
    EXPECT_TRUE(late->IsHypnotized());
    PowersHuman* later = MakeHuman("Local7", Vector3(-3.0f, 0.0f, 2.0f));
    Tick(source, 1.0f);
    EXPECT_FALSE(later->IsHypnotized()) << "1.1 s after the last spread";
    Tick(source, 1.0f);
    EXPECT_TRUE(later->IsHypnotized());
}

// The zombie gun's turn waits for the next pre-collide update, which starts
// the transition (faction 3); its end makes the zombie with the zombie gun's
// health for the current level, counted and logged, and from then on each
// rendered frame draws it with the zombie shader in the world's colour. An
// immune human or a turning one cannot be turned.
TEST_F(AIHumanPowersTest, TheZombieTurnRunsThroughItsTransitionAndEndsWithTheGunsHealth)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    CParamBlockWorld world;
    world.mZombieColorControl = Qorv::Color(90, 255, 60, 255);
    CParamBlockWeaponZombieGun gun;
    gun.maiZombieHealth[0] = 60;
    ASSERT_EQ(&gun, CParamBlockWeaponZombieGun::Instance());
    PowersHuman* human = MakeHuman("Dummy4");
    ASSERT_TRUE(human->CanZombify());
    human->TransformToZombie(true);
    EXPECT_FALSE(human->IsZombie()) << "asked for, not yet done";
    Tick(human, 0.1f);
    EXPECT_EQ(H::kStateZombieTransition, human->GetState());
    EXPECT_EQ(3, human->GetFaction());
    EXPECT_FALSE(human->CanZombify()) << "turning";
    EXPECT_FALSE(human->IsZombie());
    for (int tick = 0; tick < 40 && human->GetState() == H::kStateZombieTransition; ++tick)
        Tick(human, 0.1f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_TRUE(human->IsZombie());
    EXPECT_EQ(60.0f, human->GetHealth());
    EXPECT_EQ(1u, General(1));
    EXPECT_FALSE(human->CanZombify());
    const std::vector<std::string> infos = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(infos.begin(), infos.end(), "AIHuman: Dummy4 turned into a zombie"));
    Qorv::GfxObject* gfx = human->GetAnimOb()->GetGfxObject();
    ASSERT_NE(nullptr, gfx);
    gfx->ClearEffectShader(); // as a draw that replaced it would leave it
    human->PerFrameUpdate(0.1f);
    EXPECT_EQ(&CZombieShader::GetInstance(), gfx->GetEffectShader());
    EXPECT_EQ(&world.mZombieColorControl, gfx->GetEffectShaderData());

    mAI.mbImmuneToZombieTransformation = true;
    PowersHuman* immune = MakeHuman("Immune", Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(immune->CanZombify());
}

// Every human but an animal carries the snatch alert once the world names
// one; it starts hidden, shows only on the living, follows the head (here,
// with no head bone, the human's place), and hides again when the behaviour
// choice finds no alien ready to snatch or the human is disabled.
TEST_F(AIHumanPowersTest, TheSnatchAlertIsCarriedByHumansShownOnlyWhileAliveAndFollowsTheHead)
{
    struct SReset
    {
        ~SReset() { H::SetBodysnatchAlertMeshArchetype(nullptr); }
    } reset;
    EXPECT_EQ(nullptr, MakeHuman("Unnamed")->GetBodysnatchAlert());
    H::SetBodysnatchAlertMeshArchetype(MakeMeshArchetype());
    mAI.mbAnimal = true;
    EXPECT_EQ(nullptr, MakeHuman("Dog", Vector3(10.0f, 0.0f, 0.0f))->GetBodysnatchAlert());
    mAI.mbAnimal = false;

    PowersHuman* human = MakeHuman("Farmer", Vector3(4.0f, 0.0f, 2.0f));
    CMesh* alert = human->GetBodysnatchAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_FALSE(alert->IsEnabled());
    human->Alert(true);
    EXPECT_TRUE(alert->IsEnabled());
    Tick(human, 0.1f);
    Vector3 at;
    alert->GetProvidedPos(at);
    EXPECT_EQ(Vector3(4.0f, 0.0f, 2.0f), at);
    human->UpdateAIState();
    EXPECT_FALSE(alert->IsEnabled()) << "no alien in focus";
    human->Alert(true);
    human->Disable();
    EXPECT_FALSE(alert->IsEnabled());

    PowersHuman* dead = MakeHuman("Dead", Vector3(-10.0f, 0.0f, 0.0f));
    dead->Die(static_cast<EInflictorType>(0));
    ASSERT_TRUE(dead->IsDead());
    dead->Alert(true);
    EXPECT_FALSE(dead->GetBodysnatchAlert()->IsEnabled());
}

// The turn takes the physics body out of the world while it changes the
// blocks and puts it back after; a body that was already out stays out.
TEST_F(AIHumanPowersTest, TheZombieTurnGivesBackTheBodyItFoundInTheWorld)
{
    CParamBlockWeaponZombieGun gun;
    mBox.muShapeKind = CPhysicsParams::kShapeBox;
    mBox.mDimensions = Vector3(0.5f, 1.0f, 0.5f);
    mBlock.mpPhysicsParams = &mBox;
    PowersHuman* standing = MakeHuman("Standing");
    PowersHuman* lifted = MakeHuman("Lifted", Vector3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(standing->BodyOn());
    lifted->BodyOff();
    for (PowersHuman* human : {standing, lifted})
    {
        human->TransformToZombie(false);
        for (int tick = 0; tick < 40 && !human->IsZombie(); ++tick)
            Tick(human, 0.1f);
        ASSERT_TRUE(human->IsZombie()) << human->GetName();
    }
    EXPECT_TRUE(standing->BodyOn());
    EXPECT_FALSE(lifted->BodyOn());
}

// Released at health 0 the body comes back enabled and alive, then dies at
// its next brain update with the body-snatch exit and its brain pops, once.
// Released with health left it takes the difference as exit damage and is
// marked to fall as a ragdoll when enabled. The snatch counts for counted
// designer types only.
TEST_F(AIHumanPowersTest, AReleaseAtNoHealthDiesAtTheNextBrainUpdateAndPopsTheBrain)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    PowersHuman* drained = MakeHuman("Dummy1");
    drained->BodySnatch(nullptr);
    EXPECT_FALSE(drained->IsEnabled());
    EXPECT_EQ(nullptr, drained->GetAnimOb()) << "the figure is the alien's";
    EXPECT_EQ(1u, General(PInv::kItemBodySnatches));

    drained->BodySnatchRelease(0.0f, Vector3(4.0f, 0.0f, 1.0f), 0.0f, static_cast<EInflictorType>(0));
    EXPECT_TRUE(drained->IsEnabled());
    EXPECT_NE(nullptr, drained->GetAnimOb());
    EXPECT_FALSE(drained->IsDead()) << "not at once";
    EXPECT_TRUE(drained->IsSnatchDrained());
    drained->BrainTick(0.1f);
    EXPECT_TRUE(drained->IsDead());
    EXPECT_EQ(kDamageBodySnatchExit, drained->GetLastDamageType());
    EXPECT_EQ(H::kStateDying, drained->GetState());
    EXPECT_FALSE(drained->HasBrainBeenExtracted()) << "the pop is Dying's";
    drained->StateTick(0.1f);
    EXPECT_TRUE(drained->HasBrainBeenExtracted());
    drained->BrainTick(0.1f);
    drained->StateTick(0.1f);
    const std::vector<std::string> infos = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(infos.begin(), infos.end(), "AIHuman: Dummy1 brain extracted"));

    PowersHuman* worn = MakeHuman("Dummy2", Vector3(10.0f, 0.0f, 0.0f), 0);
    worn->BodySnatch(nullptr);
    EXPECT_EQ(1u, General(PInv::kItemBodySnatches)) << "designer type 0 is not counted";
    worn->BodySnatchRelease(12.0f, Vector3(4.0f, 0.0f, 1.0f), 0.0f, static_cast<EInflictorType>(0));
    EXPECT_FALSE(worn->IsDead());
    EXPECT_EQ(12.0f, worn->GetHealth());
    EXPECT_EQ(kDamageBodySnatchExit, worn->GetLastDamageType());
    EXPECT_TRUE(worn->GetHumanFlags(2) & H::kFlag3RagDollOnEnable);
    worn->BrainTick(0.1f);
    EXPECT_FALSE(worn->IsDead());
}

// The saucer's player's item-acquired window and a string table with the
// DNA text, both gone again at the end.
struct SAbductionHud
{
    SAbductionHud()
    {
        mbOwnTables = !Qorv::StringTableManager::IsInitialised();
        Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG");
        Qorv::Tools::TableWriter writer;
        writer.AddUtf8("PICKUP_DNA", "DNA!");
        mBytes = writer.Build();
        Qorv::MemSerialData data;
        if (data.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr))
            Qorv::StringTableManager::Instance()->Load(&data, "Test", false);
        mpWindow = new CTextWindow();
        mpWindow->SetName("TextWindow_ItemAcquired2");
        CObjectRegistry::spCurrentManager->AddObject(mpWindow);
        CGameObject::ManageObject(mpWindow);
        mpWindow->Init();
    }
    ~SAbductionHud()
    {
        CObjectRegistry::spCurrentManager->RemoveObject(mpWindow);
        Qorv::StringTableManager::Instance()->Clear(false);
        if (mbOwnTables)
            Qorv::StringTableManager::Shutdown();
    }
    std::string Shown() const
    {
        std::string out;
        for (const unsigned short* text = mpWindow->GetText(); mpWindow->IsShown() && text && *text; ++text)
            out.push_back(static_cast<char>(*text));
        return out;
    }
    CTextWindow* mpWindow = nullptr;
    std::vector<uint8_t> mBytes;
    bool mbOwnTables = false;
};

// The saucer takes a human whole: it dies, and the statistics count an
// abduction for any non-animal, a zombie's abduction for a zombie, and the
// brain's DNA, shown for a second in the saucer player's window, for a
// counted human with a brain pickup.
TEST_F(AIHumanPowersTest, AnAbductionKillsAndCountsByWhatWasTaken)
{
    SAbductionHud hud;
    CPickupObjectArchetype brain;
    brain.miValue = 25;
    struct SCase
    {
        const char* what;
        bool animal;
        bool zombie;
        unsigned int abducted;
        unsigned int zombies;
        unsigned int dna;
        bool brainless;
        const char* text;
    };
    const SCase cases[] = {
        {"human", false, false, 1, 0, 25, false, "DNA!"},
        {"animal", true, false, 0, 0, 25, false, "DNA!"},
        {"zombie", false, true, 1, 1, 0, false, ""},
        {"brainless", false, false, 1, 0, 0, true, ""},
    };
    float x = 0.0f;
    for (const SCase& c : cases)
    {
        PInv::Instance()->Reset();
        mAI.mbAnimal = c.animal;
        mAI.mpBrainPickupArchetype = c.brainless ? nullptr : &brain;
        hud.mpWindow->SetText(nullptr);
        hud.mpWindow->FastHide();
        PowersHuman* human = MakeHuman(c.what, Vector3(x += 10.0f, 0.0f, 0.0f));
        human->SetZombie(c.zombie);
        human->Abduct(1);
        // Marked for death: the purge takes it.
        mHumans.erase(std::find(mHumans.begin(), mHumans.end(), human));
        EXPECT_TRUE(human->IsDead()) << c.what;
        EXPECT_EQ(kDamageUfoAbductionDrain, human->GetLastDamageType()) << c.what;
        EXPECT_EQ(c.abducted, General(17)) << c.what;
        EXPECT_EQ(c.zombies, General(23)) << c.what;
        EXPECT_EQ(c.dna, General(PInv::kItemDNACollected)) << c.what;
        EXPECT_EQ(c.text, hud.Shown()) << c.what;
        if (*c.text)
        {
            EXPECT_FLOAT_EQ(1.0f, hud.mpWindow->GetShowTime()) << c.what;
        }
    }
}

} // namespace
