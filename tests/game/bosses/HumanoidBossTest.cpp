// The walking-boss base: its block's rows, the melee timed out without a lunge
// and struck only at "MELEEHIT", the looping sounds through enable, disable
// and water, the free zones' flag, the class answers of every boss, and a
// boss handed a block of another kind.
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/bosses/CBossFreeZone.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CParamBlockAIRockstar.h"
#include "game/bosses/CParamBlockHumanoidBoss.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/bosses/OpenStunZones.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Boss = CGameOidHumanoidBoss;
using Qorv::Vector3;

constexpr float kBossTick = 1.0f / 30.0f;

// Opens the water edges to the tests.
class ProbeBoss : public CGameOidHumanoidBoss
{
public:
    void SetInWater(bool inWater)
    {
        _setFlag(1, kFlag2InWater, inWater);
        if (inWater)
            _onEnterWater();
        else
            _onLeaveWater();
    }
    bool RagDollAllowed() const { return _ragDollIsAllowed(); }
};

// A free zone whose body the test makes where it likes.
class ProbeFreeZone : public CBossFreeZone
{
public:
    void MakeBody(const Vector3& at)
    {
        mDimensions = Vector3(4.0f, 4.0f, 4.0f);
        _createPhantom(at, Qorv::Quat(), 0);
    }
};

// Sounding once the sound manager has run, audible or not.
bool Sounding(const CSound* sound)
{
    SoundManager::Update(0.0f);
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
}

// The first open zone.
const DamageZone* FirstOpenZone()
{
    for (int slot = 0; slot < StunZoneManager::GetUsedCount(); ++slot)
        if (StunZoneManager::GetZone(slot).flags & DamageZone::kActive)
            return &StunZoneManager::GetZone(slot);
    return nullptr;
}

class HumanoidBossTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 700000;
        StunZoneManager::ResetStunZones();
        mpSavedMeleeId = Boss::smaeId_MELEE;
        mBoss.mfMeleeTime = 0.5f;
        mBoss.mfMeleeLungeSpeed = 4.0f;
        mBoss.mfMeleeZoneOffset = 3.0f;
        mBoss.mfMinTauntDelay = 2.0f;
        mBoss.mfMaxTauntDelay = 5.0f;
        mBoss.mpMeleeStunAndDamage = static_cast<CGameObject*>(&mZone); // as the linker stores it
        MakeFigure({"idle", "walk", "run", "Melee"});
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        StunZoneManager::ResetStunZones();
        Boss::smaeId_MELEE = mpSavedMeleeId;
        if (mbSoundOn)
        {
            SoundManager::Init(0);
            SoundManager::Reset(true); // the played sounds go before their archetypes
            mpAmbient.reset();
            mpWater.reset();
            CSoundArchetype::sShared = {};
        }
        AIHumanFixture::TearDown();
    }
    void SoundOn()
    {
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mbSoundOn = true;
        mpAmbient.reset(
            QorvTest::MakeSingleArchetype("Hum", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 0));
        mpWater.reset(
            QorvTest::MakeSingleArchetype("Wade", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1));
        mBoss.mpAmbientSoundArch = static_cast<CGameObject*>(mpAmbient.get());
        mBoss.mpWaterSoundArch = static_cast<CGameObject*>(mpWater.get());
    }
    // A boss of the fixture's figure given the AI block, named, at the point.
    template <class T = ProbeBoss>
    T* PlaceBoss(const CParamBlockAI_Base* ai, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        mArchetype.mpParamBlock = &mBlock;
        mArchetype.mpVisualArchetype = mpFigure.get();
        auto* boss = new T();
        boss->SetArchetype(mArchetype);
        boss->SetPropParameterBlock(&mBlock);
        boss->SetAIParameterBlock(ai);
        boss->SetAISoundsParamBlock(&mSounds);
        boss->SetName("Boss");
        EXPECT_EQ(0u, boss->Init());
        boss->InitializePosition(at, Qorv::Quat());
        boss->Enable();
        mHumans.push_back(boss);
        return boss;
    }
    static void Tick(Boss* boss)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(kBossTick);
        boss->PreCollideUpdate(kBossTick);
    }

    CParamBlockHumanoidBoss mBoss;
    CParamBlockStunAndDamage mZone;
    DiscScratch mDisc;
    std::unique_ptr<CSoundSingleArchetype> mpAmbient;
    std::unique_ptr<CSoundSingleArchetype> mpWater;
    bool mbSoundOn = false;
    char* mpSavedMeleeId = nullptr;
};

class HumanoidBossBlockTest : public QorvTest::ObjectRecordTest
{};

// Seven rows after the AI human's, read from the stream; none has a default of its own.
TEST_F(HumanoidBossBlockTest, ItsSevenRowsAreReadInOrderAndSetNoDefaults)
{
    using namespace QorvTest::PropertyType;
    const std::vector<QorvTest::Label> labels = {
        {"Melee Stun and Damage", kInstance}, {"Melee Zone Offset", kFloat},   {"Min Taunt Delay", kFloat},
        {"Max Taunt Delay", kFloat},          {"Melee Sound Arch", kInstance}, {"Ambient Sound Arch", kInstance},
        {"Water Sound Arch", kInstance}};
    EXPECT_EQ(labels, QorvTest::ListedLabels(CParamBlockHumanoidBoss::sPropertyList));

    Qorv::Tools::SObjectRecord record{0x4C32000000005001ull, "CParamBlockHumanoidBoss", "BossAI", {}};
    record.List("CParamBlockAIHuman", Qorv::Tools::PropertyListBuilder().Float("Melee Time", 2))
        .List("CParamBlockHumanoidBoss", Qorv::Tools::PropertyListBuilder()
                                             .Float("Melee Zone Offset", 3.5f)
                                             .Float("Min Taunt Delay", 4)
                                             .Float("Max Taunt Delay", 9));
    const auto* block = QorvTest::ReadObjectRecordAs<CParamBlockHumanoidBoss>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(2.0f, block->mfMeleeTime);
    EXPECT_FLOAT_EQ(3.5f, block->mfMeleeZoneOffset);
    EXPECT_FLOAT_EQ(4.0f, block->mfMinTauntDelay);
    EXPECT_FLOAT_EQ(9.0f, block->mfMaxTauntDelay);
    EXPECT_EQ(nullptr, block->GetMeleeStunAndDamage());
    EXPECT_EQ(nullptr, block->GetAmbientSound());

    const CParamBlockHumanoidBoss fresh;
    EXPECT_FLOAT_EQ(0.0f, fresh.mfMeleeZoneOffset);
    EXPECT_FLOAT_EQ(1.0f, fresh.mfMeleeTime) << "the human's defaults stay";
    CParamBlockAIRockstar rockstar;
    EXPECT_EQ(&rockstar, rockstar.GetAs(&CParamBlockHumanoidBoss::s_ClassInfo));
    EXPECT_EQ(&rockstar, rockstar.GetAs(&CParamBlockAIHuman::s_ClassInfo));
}

// Every humanoid boss answers a verified cast to the base, carries the boss
// flag and refuses the ragdoll; the mech also stops simulated props.
TEST_F(HumanoidBossTest, EveryBossCastsToTheBaseAndCarriesTheBossFlag)
{
    ProbeBoss* boss = PlaceBoss(&mBoss);
    EXPECT_TRUE(boss->IsBoss());
    EXPECT_FALSE(boss->RagDollAllowed());
    EXPECT_EQ(&mBoss, boss->GetBossParams());
    EXPECT_FLOAT_EQ(2.0f, boss->GetMinTauntDelay());
    EXPECT_FLOAT_EQ(5.0f, boss->GetMaxTauntDelay());
    EXPECT_EQ(0, boss->GetBossFlags());

    CGameOidAIRockstar star;
    CGameOidAIMech mech;
    for (CGameOidAI* ai : {static_cast<CGameOidAI*>(&star), static_cast<CGameOidAI*>(&mech)})
    {
        EXPECT_NE(nullptr, ai->GetAs(&CGameOidHumanoidBoss::s_ClassInfo));
        EXPECT_NE(nullptr, ai->GetAs(&CGameOidAIHuman::s_ClassInfo));
        EXPECT_TRUE(ai->IsBoss());
        EXPECT_EQ(CGameOid::kTagAIHuman, ai->GetGameOidType());
    }
    EXPECT_EQ(nullptr, star.GetAs(&CGameOidAIMech::s_ClassInfo));
    EXPECT_TRUE(mech.IsKind(CGameOid::kKindBossMech));
    EXPECT_FALSE(star.IsKind(CGameOid::kKindBossMech));
    EXPECT_TRUE(mech.GetGameOidFlags() & CGameOid::kOidFlagStopsSimulated);
}

// The melee neither lunges nor hits by itself: without "MELEEHIT" it places
// no zone and still ends after the melee time.
TEST_F(HumanoidBossTest, AMeleeWithoutItsEventPlacesNoZoneAndEndsAfterTheMeleeTime)
{
    char melee[] = "MELEEHIT";
    ProbeBoss* boss = PlaceBoss(&mBoss);
    Boss::smaeId_MELEE = melee;
    boss->ChangeState(CGameOidAIHuman::kStateMelee);
    ASSERT_EQ(CGameOidAIHuman::kStateMelee, boss->GetState());
    EXPECT_FLOAT_EQ(0.0f, boss->GetTargetSpeed()) << "no lunge";
    const uint32_t start = CGameTimer::GetMilliseconds();
    uint32_t last = start;
    while (boss->GetState() == CGameOidAIHuman::kStateMelee && last - start < 2000)
    {
        last = CGameTimer::GetMilliseconds();
        Tick(boss);
    }
    EXPECT_EQ(CGameOidProp::kStateIdle, boss->GetState());
    EXPECT_LT(last - start, 500u) << "still in the melee one tick before";
    EXPECT_GE(CGameTimer::GetMilliseconds() - start, 500u);
    EXPECT_EQ(0, QorvTest::OpenStunZones());
    EXPECT_NEAR(0.0f, PosOf(boss).z, 1e-4f) << "it did not move";
}

// At "MELEEHIT" a zone of kinds 30 opens "Melee Zone Offset" in front of the
// boss, owned by it; other events place nothing.
TEST_F(HumanoidBossTest, MeleeHitOpensTheZoneInFrontOfTheBoss)
{
    char melee[] = "MELEEHIT";
    char other[] = "WAVE";
    ProbeBoss* boss = PlaceBoss(&mBoss, Vector3(1.0f, 0.0f, 2.0f));
    Boss::smaeId_MELEE = melee; // as the level's event names give it
    boss->HandleAnimNotificationEvent(other);
    EXPECT_EQ(0, QorvTest::OpenStunZones());
    boss->HandleAnimNotificationEvent(melee);
    ASSERT_EQ(1, QorvTest::OpenStunZones());
    const DamageZone& zone = *FirstOpenZone();
    EXPECT_EQ(30u | DamageZone::kActive, zone.flags & 31u);
    EXPECT_EQ(boss, zone.source);
    EXPECT_EQ(kInflictorNone, zone.inflictor);
    EXPECT_NEAR(1.0f, zone.centre.x, 1e-4f);
    EXPECT_NEAR(5.0f, zone.centre.z, 1e-4f) << "3 m ahead along +z";
}

// A script may hand a boss a plain human block: it keeps that block for the
// human's work and skips its zone and sounds.
TEST_F(HumanoidBossTest, ABossGivenAnotherKindOfBlockSkipsItsZoneAndSounds)
{
    SoundOn();
    char melee[] = "MELEEHIT";
    ProbeBoss* boss = PlaceBoss(&mAI);
    Boss::smaeId_MELEE = melee;
    EXPECT_EQ(nullptr, boss->GetBossParams());
    EXPECT_EQ(&mAI, boss->GetHumanParams());
    EXPECT_EQ(nullptr, boss->GetAmbientSound());
    boss->HandleAnimNotificationEvent(melee);
    EXPECT_EQ(0, QorvTest::OpenStunZones());
    boss->ChangeState(CGameOidAIHuman::kStateMelee);
    boss->SetInWater(true);
    Tick(boss);

    ProbeBoss* other = PlaceBoss(&mBoss);
    Boss::smaeId_MELEE = melee;
    other->SetAIParameterBlock(&mAI);
    EXPECT_EQ(nullptr, other->GetBossParams());
    EXPECT_FLOAT_EQ(2.0f, other->GetMinTauntDelay()) << "the delays it had stay";
    other->HandleAnimNotificationEvent(melee);
    EXPECT_EQ(0, QorvTest::OpenStunZones());
}

// Enabled out of water the ambient loop plays; wading swaps it for the water
// loop; disabled, both stop and a boss entering water then stays silent until
// its enable starts only the water loop.
TEST_F(HumanoidBossTest, TheLoopsFollowEnableDisableAndWater)
{
    SoundOn();
    ProbeBoss* boss = PlaceBoss(&mBoss);
    ASSERT_NE(nullptr, boss->GetAmbientSound());
    ASSERT_NE(nullptr, boss->GetWaterSound());
    EXPECT_TRUE(Sounding(boss->GetAmbientSound()));
    EXPECT_FALSE(Sounding(boss->GetWaterSound()));

    boss->SetInWater(true);
    EXPECT_FALSE(Sounding(boss->GetAmbientSound()));
    EXPECT_TRUE(Sounding(boss->GetWaterSound()));
    boss->SetInWater(false);
    EXPECT_TRUE(Sounding(boss->GetAmbientSound()));
    EXPECT_FALSE(Sounding(boss->GetWaterSound()));

    boss->Disable();
    boss->SetInWater(true);
    EXPECT_FALSE(Sounding(boss->GetAmbientSound()));
    EXPECT_FALSE(Sounding(boss->GetWaterSound()));
    boss->Enable();
    EXPECT_FALSE(Sounding(boss->GetAmbientSound()));
    EXPECT_TRUE(Sounding(boss->GetWaterSound()));

    boss->InitializePosition(Vector3(3.0f, 0.0f, 0.0f), Qorv::Quat());
    Tick(boss);
    EXPECT_NEAR(3.0f, boss->GetWaterSound()->GetPosition().x, 1e-4f) << "the loops follow the boss";
}

// A boss entering sets the flag and keeps the zone's centre; any leave clears
// it, even from one of two overlapping zones. Other bodies change no flag,
// and every body is counted either way.
TEST_F(HumanoidBossTest, FreeZonesFlagOnlyBossesAndAnyLeaveClearsTheFlag)
{
    ProbeBoss* boss = PlaceBoss(&mBoss);
    CGameOidAIHuman* walker = PlaceHuman("Walker", Vector3(1.0f, 0.0f, 0.0f));
    ProbeFreeZone first;
    ProbeFreeZone second;
    ProbeFreeZone bare; // no body yet
    first.MakeBody(Vector3(2.0f, 0.0f, 3.0f));
    second.MakeBody(Vector3(4.0f, 0.0f, 3.0f));
    ASSERT_NE(nullptr, first.GetPhantomBody());
    EXPECT_EQ(18u, PhysicsManager::GetCollisionLayerFromFilterInfo(first.GetPhantomBody()->GetFilterInfo()));

    first.BodyEnter(walker);
    EXPECT_EQ(1u, first.GetOccupantCount());

    bare.BodyEnter(boss);
    EXPECT_FALSE(boss->IsInBossFreeZone()) << "no body, no point";
    EXPECT_EQ(1u, bare.GetOccupantCount());

    first.BodyEnter(boss);
    second.BodyEnter(boss);
    EXPECT_TRUE(boss->IsInBossFreeZone());
    EXPECT_EQ(Boss::kBossFlagInFreeZone, boss->GetBossFlags());
    EXPECT_NEAR(4.0f, boss->GetFreeZonePoint().x, 1e-4f) << "the last zone entered";
    EXPECT_EQ(2u, first.GetOccupantCount());

    second.BodyLeave(boss);
    EXPECT_FALSE(boss->IsInBossFreeZone()) << "cleared although it stands in the first";
    first.BodyLeave(walker);
    first.BodyLeave(boss);
    EXPECT_EQ(0u, first.GetOccupantCount());
    boss->Disable();
    first.BodyEnter(boss);
    boss->Disable();
    EXPECT_TRUE(boss->IsInBossFreeZone()) << "a disable keeps it";
}

} // namespace
