// The AI archetype read from level records: its link (the AI block it needs,
// the figure's flag, the default wander block, references of the wrong
// class), the actor class its AI block picks, and the blocks and behaviours it
// hands the actor it makes.
#include <algorithm>
#include <string>

#include "engine/core/asset/UidRegistry.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/CAIArchetype.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/ai/behaviors/B_Wander.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/CParamBlockAIRockstar.h"
#include "game/props/CParamBlockProp.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// These ids double as registry keys and as text in the expected log lines: kArchPropBlock is
// printed there as 0x0000000941000001 and kArchCivilianAI as 0x0000000941000003. Changing a value
// here means changing those strings too.
constexpr uint64_t kArchPropBlock = 0x941000001ull;
constexpr uint64_t kArchFigure = 0x941000002ull;
constexpr uint64_t kArchCivilianAI = 0x941000003ull;
constexpr uint64_t kArchSounds = 0x941000004ull;
constexpr uint64_t kArchWander = 0x941000005ull;
constexpr uint64_t kArchOtherWander = 0x941000006ull;

// SetUp reads the records the archetypes refer to, but links nothing. A test adds its own
// archetype records and then calls LinkAndInitPlacedObjects, so references are resolved once all
// the records are in.
class AIArchetypeTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        // The physics base comes up before the record support, and TearDown takes the base down
        // before it stops the records.
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Read(kArchPropBlock, "CParamBlockProp", "HumanProp", "CParamBlockProp",
             PropertyListBuilder().Float("Max Health", 20));
        Read(kArchFigure, "CAnimObjectArchetype", "HumanLook");
        // Both values are checked later: faction 2 comes back from the made human's GetFaction,
        // and range 15 shows up squared, as 225, in the debug line logged at link time.
        Read(kArchCivilianAI, "CParamBlockAIHuman", "CivilianAI", "CParamBlockAI_Base",
             PropertyListBuilder().Enum("Faction", 2).Float("Identify Range", 15));
        Read(kArchSounds, "CParamBlockHumanSounds", "CivilianSounds");
        Read(kArchWander, "CParamBlockBehavior_Wander", "Stroll");
        Read(kArchOtherWander, "CParamBlockBehavior_Wander", "Amble");
    }
    void TearDown() override
    {
        // Made objects still point at blocks that came from the records, so they are destroyed
        // first, while those blocks and the base fixture are still up.
        for (CGameObject* made : mMade)
            CGameObject::DestroyObject(made);
        mMade.clear();
        PhysicsObjectTest::TearDown();
        QorvTest::StopObjectRecords();
        // These resets are static, so they act on state held per class, which would otherwise
        // carry over into the next test in the same process.
        CParamBlockProp::ResetScratch();
        CParamBlockAI_Base::ResetStaging();
        CParamBlockAIHuman::ResetStaging();
    }
    // The assertion inside returns from this helper alone. A record that fails to read marks the
    // test as failed, but the caller carries on with its next line.
    static void Read(uint64_t id, const char* cls, const char* name, const char* list = nullptr,
                     const PropertyListBuilder& properties = PropertyListBuilder())
    {
        SObjectRecord record{id, cls, name, {}};
        if (list)
            record.List(list, properties);
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << name;
    }
    // An archetype over the prop block and figure with the AI list given.
    static void ReadArchetype(uint64_t id, const char* name, const PropertyListBuilder& ai)
    {
        // The record carries two property lists, one under each class name: the prop block and
        // figure go under CPropArchetype, the AI references under CAIArchetype.
        SObjectRecord record{id, "CAIArchetype", name, {}};
        record.List("CPropArchetype", PropertyListBuilder()
                                          .Instance("Param Block Prop Name", kArchPropBlock)
                                          .Instance("Anim Object Archetype Name", kArchFigure)
                                          .Enum("Designer Type", 2));
        record.List("CAIArchetype", ai);
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << name;
    }
    // The cast is unchecked, so T has to match the class the record was read with. An unknown id
    // gives null, which the cast keeps.
    template <class T>
    static T* Find(uint64_t id)
    {
        return static_cast<T*>(Qorv::UidRegistry::Lookup(id));
    }
    // Goes through the archetype's own MakeObject and notes the result for TearDown to destroy. A
    // null result is returned without being noted.
    CGameObject* Make(CAIArchetype& archetype)
    {
        CGameObject* made = archetype.MakeObject();
        if (made)
            mMade.push_back(made);
        return made;
    }

    std::vector<CGameObject*> mMade;
};

// Destroys the object (made from an archetype on the stack) before the archetype goes.
struct AIArchetypeMadeGuard
{
    // Has to be declared after the archetype in the same scope: locals are destroyed in reverse
    // order, so the object goes while its archetype still exists. It also runs when a failed
    // assertion leaves the test early.
    explicit AIArchetypeMadeGuard(CGameObject* object) : mpObject(object) {}
    ~AIArchetypeMadeGuard()
    {
        // Destroying comes first and the purge follows at once, so that the dead object does not
        // wait for a later purge, when the stack archetype would be gone.
        CGameObject::DestroyObject(mpObject);
        CGameObject::PurgeDeadObjects();
    }
    CGameObject* mpObject;
};

} // namespace

// An archetype without an AI block, or naming an object of another class as
// it, fails its link and makes nothing; an optional block of another class is
// dropped. The log names the archetype and both classes.
TEST_F(AIArchetypeTest, AnArchetypeWithoutAnAIBlockFailsItsLink)
{
    ReadArchetype(0x941000010ull, "CivilianArch",
                  PropertyListBuilder().Instance("Param Block AI Name", kArchCivilianAI));
    ReadArchetype(0x941000011ull, "NoAIArch", PropertyListBuilder());
    ReadArchetype(0x941000012ull, "PropAsAIArch",
                  PropertyListBuilder().Instance("Param Block AI Name", kArchPropBlock));
    ReadArchetype(0x941000013ull, "AIAsBehaviorArch",
                  PropertyListBuilder()
                      .Instance("Param Block AI Name", kArchCivilianAI)
                      .Instance("Behavior Param Block", kArchCivilianAI));
    // The "linked" line checked at the end is logged at debug level, so the level is lowered
    // before the link runs. The capture must also be in place by then.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    // The failed archetypes are looked up by id next and must be gone, so dead objects are purged
    // before the lookups.
    CGameObject::PurgeDeadObjects();
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(0x941000010ull));
    for (uint64_t failed : {0x941000011ull, 0x941000012ull})
        EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(failed)) << std::hex << failed;
    auto* dropped = Find<CAIArchetype>(0x941000013ull);
    ASSERT_NE(nullptr, dropped);
    // The wrong-class behaviour block is treated like one that was not given: the archetype
    // survives and gets the class-wide default.
    EXPECT_EQ(CAIArchetype::GetDefaultBehaviorParams(), dropped->mpBehaviorParams);
    const auto lines = log.Texts(Qorv::Log::kWarning);
    // Looks for a part of a line, so the expected texts can leave out whatever the log puts around
    // them.
    auto logged = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("\"NoAIArch\": no \"Param Block AI Name\""));
    EXPECT_TRUE(logged("\"PropAsAIArch\" property \"Param Block AI Name\": object 0x0000000941000001 is a "
                       "CParamBlockProp, not a CParamBlockAI_Base"));
    // PropAsAIArch is expected to log twice: once for the reference of the wrong class, and once
    // more because dropping it leaves no AI block.
    EXPECT_TRUE(logged("\"PropAsAIArch\": no \"Param Block AI Name\""));
    EXPECT_TRUE(logged("\"AIAsBehaviorArch\" property \"Behavior Param Block\": object 0x0000000941000003 is a "
                       "CParamBlockAIHuman, not a CParamBlockBehavior"));
    const auto info = log.Texts(Qorv::Log::kDebug);
    // The whole line must match here, unlike the warnings. 0.866025 is the cosine of 30 degrees,
    // and 225 is the Identify Range of 15 squared.
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(),
                                    "AI: CivilianAI linked, cone cosine 0.866025, peripheral squared 225"));
}

// A linked archetype flags its figure, falls back on the class-wide wander
// block and makes standing humans with its blocks and behaviours.
TEST_F(AIArchetypeTest, AMadeHumanTakesTheArchetypesBlocksAndBehaviours)
{
    ReadArchetype(0x941000020ull, "PlainArch", PropertyListBuilder().Instance("Param Block AI Name", kArchCivilianAI));
    // Blocks are reused on purpose: kArchWander serves as own, combat and Gorbo combat block,
    // kArchOtherWander as initial and saucer block. The checks below tell from this which slots
    // share a behaviour object.
    ReadArchetype(0x941000021ull, "FullArch",
                  PropertyListBuilder()
                      .Instance("Param Block AI Name", kArchCivilianAI)
                      .Instance("Param Block AI Sounds", kArchSounds)
                      .Instance("Behavior Param Block", kArchWander)
                      .Instance("Initial Behavior", kArchOtherWander)
                      .Instance("Combat Behavior", kArchWander)
                      .Instance("Gorbo Combat Behavior", kArchWander)
                      .Instance("Saucer Combat Behavior", kArchOtherWander));
    QorvTest::LinkAndInitPlacedObjects();
    auto* plain = Find<CAIArchetype>(0x941000020ull);
    auto* full = Find<CAIArchetype>(0x941000021ull);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, full);
    // The mask leaves out the figure's other flags. Both archetypes use this figure, so the flag
    // may come from either link.
    EXPECT_EQ(CAIArchetype::kAnimObjectFlagAI, Find<CAnimObjectArchetype>(kArchFigure)->muFlags & 0x10u);
    EXPECT_EQ(CAIArchetype::GetDefaultBehaviorParams(), plain->mpBehaviorParams);
    EXPECT_EQ(Find<CParamBlockHumanSounds>(kArchSounds), full->mpAISounds);

    // GetAs gives null when the object is not of that class, so the assertion after it checks the
    // actor's class.
    auto* human = static_cast<CGameOidAIHuman*>(Make(*plain)->GetAs(&CGameOidAIHuman::s_ClassInfo));
    ASSERT_NE(nullptr, human);
    EXPECT_EQ(Find<CParamBlockAI_Base>(kArchCivilianAI), human->GetAIParameterBlock());
    EXPECT_EQ(2, human->GetFaction());
    EXPECT_EQ(20.0f, human->GetHealth());
    auto* standing = static_cast<B_Wander*>(human->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    ASSERT_NE(nullptr, standing);
    EXPECT_EQ(CAIArchetype::GetDefaultBehaviorParams(), standing->GetBlock());
    // PlainArch names no combat or initial behaviour, so these slots stay empty; the default block
    // fills the default slot alone.
    for (auto slot :
         {CGameOidAI::kBehaviorCombat, CGameOidAI::kBehaviorCombatMech, CGameOidAI::kBehaviorCombatSaucer, CGameOidAI::kBehaviorCustom})
        EXPECT_EQ(nullptr, human->GetBehaviorSlot(slot)) << slot;

    auto* armed = static_cast<CGameOidAIHuman*>(Make(*full)->GetAs(&CGameOidAIHuman::s_ClassInfo));
    ASSERT_NE(nullptr, armed);
    B_Base* combat = armed->GetBehaviorSlot(CGameOidAI::kBehaviorCombat);
    ASSERT_NE(nullptr, combat);
    EXPECT_EQ(combat, armed->GetBehaviorSlot(CGameOidAI::kBehaviorCombatMech)) << "one behaviour for the same block";
    // The two references are the combat and mech slots. The default slot is built from the same
    // block but does not add a third, so it holds an object of its own.
    EXPECT_EQ(2, combat->GetReferenceCount());
    auto* saucer = static_cast<B_Wander*>(armed->GetBehaviorSlot(CGameOidAI::kBehaviorCombatSaucer));
    ASSERT_NE(nullptr, saucer);
    EXPECT_EQ(Find<CParamBlockBehavior_Wander>(kArchOtherWander), saucer->GetBlock());
    auto* custom = static_cast<B_Wander*>(armed->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, custom);
    EXPECT_EQ(Find<CParamBlockBehavior_Wander>(kArchOtherWander), custom->GetBlock());
    // "Initial Behavior" lands in the custom slot. It has the same block as the saucer slot, yet
    // the two are separate objects, unlike the combat and mech pair.
    EXPECT_NE(static_cast<B_Base*>(custom), static_cast<B_Base*>(saucer));
    auto* own = static_cast<B_Wander*>(armed->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(Find<CParamBlockBehavior_Wander>(kArchWander), own->GetBlock());
}

// The AI block's class picks the actor: a boss mech, the rock star, else a human.
TEST_F(AIArchetypeTest, TheAIBlocksClassPicksTheActor)
{
    // The blocks are declared outside the loop so that they outlive each archetype and actor
    // pointing at them.
    CParamBlockProp prop;
    CParamBlockAIHuman human;
    CParamBlockAIMech mech;
    CParamBlockAIRockstar rockstar;
    human.miFaction = mech.miFaction = rockstar.miFaction = 1;
    struct SCase
    {
        CParamBlockAI_Base* block;
        const CRuntimeTypeInfo* actor;
    } cases[] = {
        {&human, &CGameOidAIHuman::s_ClassInfo},
        {&mech, &CGameOidAIMech::s_ClassInfo},
        {&rockstar, &CGameOidAIRockstar::s_ClassInfo},
    };
    for (const SCase& c : cases)
    {
        CAIArchetype archetype;
        archetype.mpParamBlock = &prop;
        archetype.mpAIParams = c.block;
        // This archetype is filled in by hand and never linked, so the fallback to the default
        // wander block does not happen by itself and the block is set here.
        archetype.mpBehaviorParams = CAIArchetype::GetDefaultBehaviorParams();
        CGameObject* made = archetype.MakeObject();
        ASSERT_NE(nullptr, made) << c.actor->GetName();
        AIArchetypeMadeGuard gone(made);
        EXPECT_NE(nullptr, made->GetAs(c.actor)) << c.actor->GetName();
        auto* actor = static_cast<CGameOidAI*>(made->GetAs(&CGameOidAI::s_ClassInfo));
        ASSERT_NE(nullptr, actor) << c.actor->GetName();
        EXPECT_EQ(c.block, actor->GetAIParameterBlock());
        EXPECT_EQ(1, actor->GetFaction()) << "the block's faction";
        // Converting the actor pointer back to its base must give the made object's address, which
        // shows that GetAs returned a correctly adjusted pointer.
        EXPECT_EQ(made, static_cast<CGameObject*>(actor));
        EXPECT_NE(nullptr, actor->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    }
}
