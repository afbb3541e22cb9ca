// The least AI human: placed by an AI archetype read from level records with
// its designer type, standing as an idle prop tagged 'AIHU'; the brain hooks
// the alien asks (hypnosis with its log line, extraction); the body snatch,
// which sets the figure aside and disables the human, and the release, which
// gives it back with the alien's damage or death.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai/AgentManager.h"
#include "engine/ai/ProcessManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/ai/AIManager.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/P_Default.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CParamBlockProp.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/AIManagerSetAside.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MotionExpect.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kHumanBlockId = 0x7A0000001ull;
constexpr uint64_t kHumanVisualId = 0x7A0000002ull;
constexpr uint64_t kHumanAIId = 0x7A0000003ull;

class AIHumanTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        SObjectRecord block{kHumanBlockId, "CParamBlockProp", "CivilianParams", {}};
        block.List("CParamBlockProp", PropertyListBuilder().Float("Max Health", 30));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(block));
        SObjectRecord ai{kHumanAIId, "CParamBlockAIHuman", "CivilianAI", {}};
        ai.List("CParamBlockAI_Base", PropertyListBuilder().Float("Identify Range", 10));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(ai));
        ASSERT_TRUE(QorvTest::ReadObjectRecord({kHumanVisualId, "CAnimObjectArchetype", "HumanLook", {}}));

        // The figure read above used up the mesh scratch.
        QorvTest::DrawNextMeshWith(mModel.Get());
        MakeFigure<CAnimObjectArchetype>({"idle"}, 16);
    }
    void TearDown() override
    {
        AIHumanFixture::TearDown();
        QorvTest::StopObjectRecords();
        CParamBlockProp::ResetScratch();
    }
    static bool ReadArchetype(uint64_t id, const char* name, uint64_t block, int type)
    {
        SObjectRecord record{id, "CAIArchetype", name, {}};
        PropertyListBuilder list;
        if (block)
            list.Instance("Param Block Prop Name", block);
        list.Instance("Anim Object Archetype Name", kHumanVisualId);
        list.Enum("Designer Type", type);
        record.List("CPropArchetype", list);
        record.List("CAIArchetype", PropertyListBuilder().Instance("Param Block AI Name", kHumanAIId));
        return QorvTest::ReadObjectRecord(record);
    }
    // An enabled human with a figure, named, at the point.
    CGameOidAIHuman* MakeHuman(const char* name, const Vector3& at = Vector3(1.0f, 0.0f, 2.0f))
    {
        return PlaceHuman(name, at, kPropBlockOnly);
    }

    // Blocks a test hands its humans besides the fixture's.
    CParamBlockAIHuman mOpenAI;
    CParamBlockAIHuman mImmuneAI;
};

// An archetype whose AI block is no human block, or whose figure is no
// animated object, fails its link; the log names the archetype and the object.
TEST_F(AIHumanTest, AnArchetypeNeedsAHumanBlockAndAnAnimatedFigure)
{
    ASSERT_TRUE(QorvTest::ReadObjectRecord({0x7A0000020ull, "CParamBlockAI_Base", "PlainAI", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord({0x7A0000021ull, "CMeshArchetype", "StillLook", {}}));
    const auto read = [](uint64_t id, const char* name, uint64_t ai, uint64_t look) {
        SObjectRecord record{id, "CAIArchetype", name, {}};
        record.List("CPropArchetype", PropertyListBuilder()
                                          .Instance("Param Block Prop Name", kHumanBlockId)
                                          .Instance("Anim Object Archetype Name", look));
        record.List("CAIArchetype", PropertyListBuilder().Instance("Param Block AI Name", ai));
        return QorvTest::ReadObjectRecord(record);
    };
    ASSERT_TRUE(read(0x7A0000022ull, "PlainType", 0x7A0000020ull, kHumanVisualId));
    ASSERT_TRUE(read(0x7A0000023ull, "StillType", kHumanAIId, 0x7A0000021ull));
    ASSERT_TRUE(read(0x7A0000024ull, "GoodType", kHumanAIId, kHumanVisualId));
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7A0000022ull));
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7A0000023ull));
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(0x7A0000024ull));
    std::string all;
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        all += line + "\n";
    EXPECT_NE(std::string::npos, all.find("PlainType")) << all;
    EXPECT_NE(std::string::npos, all.find("StillType")) << all;
}

// A placed AI archetype makes AI humans of its designer type: props tagged
// 'AIHU' with the AI actor's part, idle and self-moving once enabled. Without a
// prop block the archetype fails its link, as every prop archetype does.
TEST_F(AIHumanTest, AnAIArchetypeMakesStandingHumansOfItsDesignerType)
{
    ASSERT_TRUE(ReadArchetype(0x7A0000010ull, "CivilianType", kHumanBlockId, 2));
    ASSERT_TRUE(ReadArchetype(0x7A0000011ull, "NoBlock", 0, 2));
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7A0000011ull));
    auto* archetype = static_cast<CAIArchetype*>(Qorv::UidRegistry::Lookup(0x7A0000010ull));
    ASSERT_NE(nullptr, archetype);
    ASSERT_EQ(archetype, archetype->GetAs(&CPropArchetype::s_ClassInfo));
    EXPECT_STREQ("Type_Civilian", archetype->GetType());

    CGameObject* made = archetype->MakeObject();
    ASSERT_NE(nullptr, made);
    auto* human = static_cast<CGameOidAIHuman*>(made->GetAs(&CGameOidAIHuman::s_ClassInfo));
    ASSERT_NE(nullptr, human);
    mHumans.push_back(human);
    EXPECT_EQ(static_cast<CGameOidAI*>(human), made->GetAs(&CGameOidAI::s_ClassInfo));
    EXPECT_EQ(static_cast<CGameOidProp*>(human), made->GetAs(&CGameOidProp::s_ClassInfo));
    EXPECT_EQ(CGameOid::kTagAIHuman, human->GetGameOidType());
    EXPECT_EQ(2, human->GetDesignerType());
    EXPECT_STREQ("Type_Civilian", human->GetType());
    EXPECT_EQ(30.0f, human->GetHealth());
    EXPECT_FALSE(human->IsEnabled()); // the placing locator enables it
    human->InitializePosition(Vector3(3.0f, 0.0f, 4.0f), Qorv::Quat());
    human->Enable();
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_EQ(CGameOidProp::kMotionSelfMovingSphere, human->GetMotionScheme());
}

// What the alien reads of a human comes from its tuning: the default block
// drains the wearer 5 a second, keeps the alien's size and names bone 203
// as the head, and allows neither hypnosis nor the snatch; a block may allow
// both and set its own values. Hypnosis logs the human and the level, and a
// hypnotised, dead or forbidden human cannot be hypnotised; only a dead
// human's brain comes out, once, and never from a block immune to it.
TEST_F(AIHumanTest, TheBrainHooksAnswerFromTheHumansTuningAndState)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    mBlock.mfIdleAmbientDelay = 5.0f;
    CGameOidAIHuman* plain = PlaceHuman("Plain", Vector3(4.0f, 0.0f, 4.0f), kWithAIBlock);
    EXPECT_EQ(5.0f, plain->GetBodySnatchHealthDecayRate());
    EXPECT_EQ(1.0f, plain->GetSphereScaleForBodySnatching()) << "no scale in the block";
    EXPECT_EQ(203, plain->GetHeadBoneTag());
    EXPECT_FALSE(plain->IsHypnotizable());
    EXPECT_FALSE(plain->IsBodySnatchable());

    CParamBlockAIHuman& open = mOpenAI;
    open.mbAllowHypnotize = true;
    open.mbAllowBodysnatch = true;
    open.mfBodySnatchHPDecayRate = 2.5f;
    open.mfIsectSphereScale = 1.4f;
    open.miHeadBoneNodeId = 7;
    CGameOidAIHuman* human = MakeHuman("Dummy1");
    human->SetAIParameterBlock(&open);
    EXPECT_EQ(2.5f, human->GetBodySnatchHealthDecayRate());
    EXPECT_EQ(1.4f, human->GetSphereScaleForBodySnatching());
    EXPECT_EQ(7, human->GetHeadBoneTag());
    EXPECT_EQ(5.0f, human->CalcIdleAmbientAnimDelay());
    EXPECT_EQ(100.0f, human->GetBrainHealth());
    EXPECT_EQ(100.0f, human->GetMaxBrainHealth());
    EXPECT_TRUE(human->IsHypnotizable());
    EXPECT_FALSE(human->IsHypnotized());
    EXPECT_TRUE(human->IsBodySnatchable());
    EXPECT_FALSE(human->IsBrainExtractable()) << "alive";

    CParamBlockBehavior_Distraction daze;
    CHypnosisBehaviors table;
    table.mapLevels[0] = &daze;
    human->Hypnotize(0);
    EXPECT_TRUE(human->IsHypnotized());
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "AIHuman: Dummy1 hypnotised, level 0"));
    human->ExtractBrain(nullptr);
    EXPECT_FALSE(human->HasBrainBeenExtracted()) << "alive";

    CGameOidAIHuman* other = MakeHuman("Other", Vector3(2.0f, 0.0f, 2.0f));
    other->SetAIParameterBlock(&open);
    other->Die(kInflictorNone);
    EXPECT_FALSE(other->IsHypnotizable());
    EXPECT_FALSE(other->IsBodySnatchable());
    EXPECT_TRUE(other->IsBrainExtractable());
    other->ExtractBrain(nullptr);
    EXPECT_TRUE(other->HasBrainBeenExtracted());
    EXPECT_FALSE(other->IsBrainExtractable()) << "once";
    other->mbBrainExtracted = false;
    mImmuneAI.mbImmuneToBrainDamage = true;
    other->SetAIParameterBlock(&mImmuneAI);
    EXPECT_FALSE(other->IsBrainExtractable());
}

// The snatch sets the figure aside (shown, the human's animated object null)
// and disables the human; nobody else may snatch it. The release puts it back
// at the place and heading given, enabled, brought down to the health given
// by body-snatch exit damage; at 0 health it dies by the inflictor at its
// next brain update instead.
TEST_F(AIHumanTest, ASnatchedHumanIsSetAsideAndTheReleaseGivesItBackDamagedOrDead)
{
    struct SCase
    {
        const char* what;
        float health;
        bool dies;
        float left; // -1: not asked
    };
    const SCase cases[] = {
        {"hurt", 12.0f, false, 12.0f},
        {"healthier than the human", 50.0f, false, 30.0f},
        {"the body died", 0.0f, true, -1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameOidAIHuman* human = MakeHuman("Dummy1");
        CAnimObject* figure = human->GetAnimOb();
        ASSERT_NE(nullptr, figure);
        human->BodySnatch(nullptr);
        EXPECT_FALSE(human->IsEnabled());
        EXPECT_EQ(nullptr, human->GetAnimOb());
        EXPECT_TRUE(figure->IsEnabled()) << "the wearer shows it";

        human->BodySnatchRelease(c.health, Vector3(5.0f, 1.0f, 6.0f), 0.75f, static_cast<EInflictorType>(1));
        EXPECT_TRUE(human->IsEnabled());
        EXPECT_EQ(figure, human->GetAnimOb());
        Vector3 at;
        human->GetProvidedPos(at);
        QorvTest::ExpectNearVector(Vector3(5.0f, 1.0f, 6.0f), at, 1e-5f);
        Qorv::Quat rot;
        human->GetProvidedRot(rot);
        EXPECT_NEAR(0.75f, Qorv::muGetYawFromQuat(rot), 1e-4f);
        EXPECT_FALSE(human->IsDead()) << "not before its brain update";
        human->PreCollideUpdate(1.0f / 30.0f);
        EXPECT_EQ(c.dies, human->IsDead());
        if (c.left >= 0.0f)
        {
            EXPECT_EQ(c.left, human->GetHealth());
        }
        if (c.left < 30.0f)
        {
            EXPECT_EQ(kDamageBodySnatchExit, human->GetLastDamageType());
        }
        EXPECT_EQ(c.dies ? static_cast<EInflictorType>(1) : kInflictorNone, human->GetPendingKillInflictor());
    }
}

} // namespace

// A human's agent is on the game's AI schedule while the human is enabled:
// not while the alien wears it, again once released, never after its end.
TEST_F(AIHumanTest, TheHumansAgentIsOnTheScheduleOnlyWhileTheHumanIsEnabled)
{
    QorvTest::AIManagerSetAside gamesManager;
    AIManager::Init();
    const Qorv::ProcessManager& perceive = AIManager::spInstance->GetPerceiveManager();
    CGameOidAIHuman* human = MakeHuman("Dummy1");
    const GameAIAgent* agent = human->GetAgent();
    AIManager::Poll(0.0333667f);
    EXPECT_TRUE(perceive.IsScheduled(&GameAIProcess::Perceive::Default(), agent));
    human->BodySnatch(nullptr);
    AIManager::Poll(0.0333667f);
    EXPECT_EQ(0u, perceive.GetCount()) << "worn by the alien";
    human->BodySnatchRelease(30.0f, Vector3(5.0f, 0.0f, 6.0f), 0.0f, kInflictorNone);
    AIManager::Poll(0.0333667f);
    EXPECT_TRUE(perceive.IsScheduled(&GameAIProcess::Perceive::Default(), agent));
    for (CGameOidAIHuman* made : mHumans)
        CGameObject::DestroyObject(made);
    mHumans.clear();
    AIManager::Poll(0.0333667f);
    EXPECT_EQ(0u, perceive.GetCount());
    EXPECT_EQ(0u, AIManager::spInstance->GetBehaviorManager().GetCount());
    AIManager::Shutdown();
}
