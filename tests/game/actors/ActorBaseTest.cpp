// The damage-type names, the actor base's damage switch, "Destroyed" event,
// bone pin and the registry of live actors.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/EventRegistry.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/actors/CGameOid.h"
#include "game/actors/DamageTypes.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One call of _takeDamage as TestOid saw it. The hit position is not kept, so nothing here checks
// where a hit lands. The fields are filled by position in _takeDamage, so their order must match
// the braces there.
struct SHit
{
    float amount;
    EDamageAction action;
    EDamageType type;
    EInflictorType inflictor;
};

// The least an actor needs to be instantiated. Health is a constant 10 and Kill does nothing, so a
// recorded hit changes no state and a test can judge it from mHits alone.
class TestOid : public CGameOid
{
public:
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 10.0f; }
    float GetMaxHealth() const override { return 10.0f; }
    void Kill() override {}
    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    void FireDestroyed() { _destroyedCallback(); }

    std::vector<SHit> mHits;

protected:
    // Reached through TakeDamage, which asks the damage switch first. An empty mHits therefore
    // means the hit was dropped before it got to the subclass.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3&,
                     EInflictorType inflictor) override
    {
        mHits.push_back({amount, action, type, inflictor});
    }
};

class ActorBaseTest : public QorvTest::PhysicsObjectTest
{
protected:
    void TearDown() override
    {
        // The switch is static and outlives the fixture. Left off by one test, it would make the
        // next one lose its hits.
        CGameOid::AllowDamage(true);
        QorvTest::PhysicsObjectTest::TearDown();
    }
};

} // namespace

TEST(DamageTypes, NamesAreTheScriptInterface)
{
    // Numbers, not enumerators, are paired with the names, so renumbering an enumerator's value
    // cannot move a name unnoticed.
    const std::pair<int, const char*> cases[] = {
        {0, "STANDARD"},        {9, "SMALLARMS_ENERGY"},     {25, "GORBO_HEAT_BEAM_EYES"},
        {34, "UFO_SONIC_BOOM"}, {35, "DAMAGE_TRIGGER_ZONE"}, {36, "WATER"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(name, GetDamageTypeString(static_cast<EDamageType>(type))) << type;
    // Every entry is set and distinct.
    for (int a = 0; a < kDamageTypeCount; ++a)
    {
        ASSERT_NE(nullptr, aszDeathTypeStr[a]);
        // Starting at a + 1 compares each pair once and never an entry with itself.
        for (int b = a + 1; b < kDamageTypeCount; ++b)
            EXPECT_STRNE(aszDeathTypeStr[a], aszDeathTypeStr[b]) << a << " " << b;
    }
    // Values no sender produces still answer a name scripts know.
    EXPECT_STREQ("STANDARD", GetDamageTypeString(static_cast<EDamageType>(37)));
    // 37 lies just past WATER at 36 and -1 lies below STANDARD at 0. Both ends fall back to the
    // name of type 0, not to a null or an entry outside the table.
    EXPECT_STREQ("STANDARD", GetDamageTypeString(static_cast<EDamageType>(-1)));
}

TEST(DamageTypes, AnyNegativeInflictorIsNoPlayer)
{
    EXPECT_FALSE(IsPlayerInflictor(kInflictorNone));
    // -7 is not kInflictorNone, so the answer has to come from the sign and not from comparing
    // with that one value.
    EXPECT_FALSE(IsPlayerInflictor(static_cast<EInflictorType>(-7)));
    EXPECT_TRUE(IsPlayerInflictor(kInflictorPlayer1));
    EXPECT_TRUE(IsPlayerInflictor(kInflictorPlayer2));
}

TEST_F(ActorBaseTest, ConstructedActorAnswersItsDefaults)
{
    TestOid oid;
    EXPECT_EQ(CGameOid::kTagNone, oid.GetGameOidType());
    // The tag is checked by constant and by number. The constant alone would still match itself
    // after its value changed.
    EXPECT_EQ(0x5A5A5A5Au, oid.GetGameOidType());
    EXPECT_EQ(0x50524F50u, CGameOid::kTagProp);
    EXPECT_EQ(0u, oid.GetGameOidFlags());
    EXPECT_TRUE(oid.IsProvidingOrientation());
    EXPECT_FALSE(oid.IsControllable());
    EXPECT_EQ(nullptr, oid.GetAnimOb());
    EXPECT_EQ(0, oid.GetFaction());
    EXPECT_EQ(&oid, oid.GetAs(&CGameOid::s_ClassInfo));

    oid.SetPosition(Qorv::Vector3(1.0f, 2.0f, 3.0f));
    Qorv::Vector3 tracked;
    Qorv::Vector3 target;
    oid.GetTrackingPos(tracked);
    // The base answers a target-point type given as a bare 3 with the plain position, the same
    // point GetTrackingPos yields.
    oid.GetTargetPoint(target, static_cast<ETargetPointType>(3));
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), tracked);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), target);
}

TEST_F(ActorBaseTest, DamageIsDroppedWhileSwitchedOff)
{
    TestOid oid;
    const Qorv::Vector3 at(0.0f, 0.0f, 0.0f);
    CGameOid::AllowDamage(false);
    // This hit is discarded and not held back. After the switch is on again, mHits has one entry,
    // the 12.5 from player 2, and the 1000 from player 1 never turns up.
    oid.TakeDamage(1000.0f, kDamageActionCollision, kDamageThrownObject, at, kInflictorPlayer1);
    EXPECT_TRUE(oid.mHits.empty());
    CGameOid::AllowDamage(true);
    oid.TakeDamage(12.5f, kDamageActionCollision, kDamageThrownObject, at, kInflictorPlayer2);
    ASSERT_EQ(1u, oid.mHits.size());
    EXPECT_EQ(12.5f, oid.mHits[0].amount);
    EXPECT_EQ(kDamageActionCollision, oid.mHits[0].action);
    EXPECT_EQ(kDamageThrownObject, oid.mHits[0].type);
    EXPECT_EQ(kInflictorPlayer2, oid.mHits[0].inflictor);
}

TEST_F(ActorBaseTest, DieReportsToTheRefereeAndCallsOnlyARegisteredScript)
{
    Qorv::CallTrace::Enable(true);
    TestOid oid;
    // No callback is registered yet. The referee is told all the same, and that is the single step
    // traced; no script runs.
    oid.Die(kInflictorNone);
    ASSERT_EQ(1u, Qorv::CallTrace::Count());
    EXPECT_STREQ("MPReferee::ReportGameOidDying", Qorv::CallTrace::Step(0));
    EXPECT_TRUE(QorvTest::ScriptCalls().empty());

    ASSERT_TRUE(Qorv::RegisterScriptCallback(oid.GetDestroyedEventID(), "OnCrateGone"));
    // Dying a second time is not filtered out: the same actor now reaches the script registered
    // under its event id, with itself as the one object passed.
    oid.Die(kInflictorPlayer1);
    ASSERT_EQ(1u, QorvTest::ScriptCalls().size());
    EXPECT_EQ("OnCrateGone", QorvTest::ScriptCalls()[0].name);
    ASSERT_EQ(1u, QorvTest::ScriptCalls()[0].objects.size());
    // Compared as the CGameObject base, whose address may differ from the TestOid's when a class
    // has several bases.
    EXPECT_EQ(static_cast<CGameObject*>(&oid), QorvTest::ScriptCalls()[0].objects[0]);
    Qorv::CallTrace::Enable(false);
}

TEST_F(ActorBaseTest, DestructionDropsTheDestroyedCallback)
{
    uint64_t id = 0;
    {
        TestOid oid;
        // The id is copied out because it has to be used after the actor is gone.
        id = oid.GetDestroyedEventID();
        ASSERT_NE(0u, id);
        ASSERT_TRUE(Qorv::RegisterScriptCallback(id, "OnCrateGone"));
    }
    Qorv::Event event;
    // A start value other than null, so the null read afterwards must have been written by
    // SendEvent when it found no callback.
    const char* callback = "unchanged";
    Qorv::SendEvent(id, event, &callback);
    EXPECT_EQ(nullptr, callback);
}

TEST_F(ActorBaseTest, RegistryRemovalMovesTheLastIntoTheFreedSlot)
{
    // The registry may already hold actors, so counts and slots below are taken relative to this.
    const uint32_t base = GetGameOidCount();
    TestOid oids[5];
    for (TestOid& oid : oids)
        ASSERT_TRUE(AddGameOid(&oid));
    ASSERT_EQ(base + 5, GetGameOidCount());

    // With five listed, freeing slot 2 moves oids[4] from slot 4 into it, and slots 0, 1 and 3
    // stay put. Order is not kept, so an index held across a removal can name another actor, and
    // base + 4 now answers null.
    RemoveGameOid(&oids[2]);
    ASSERT_EQ(base + 4, GetGameOidCount());
    EXPECT_EQ(&oids[0], GetGameOid(base + 0));
    EXPECT_EQ(&oids[1], GetGameOid(base + 1));
    EXPECT_EQ(&oids[4], GetGameOid(base + 2));
    EXPECT_EQ(&oids[3], GetGameOid(base + 3));
    EXPECT_EQ(nullptr, GetGameOid(base + 4));

    RemoveGameOid(&oids[2]); // no longer listed
    EXPECT_EQ(base + 4, GetGameOidCount());
    // The loop includes oids[2], which is already out, so it too relies on removing an unlisted
    // actor doing nothing.
    for (TestOid& oid : oids)
        RemoveGameOid(&oid);
    EXPECT_EQ(base, GetGameOidCount());
}

TEST_F(ActorBaseTest, RegistryRefusesAnActorBeyondItsCapacity)
{
    const uint32_t base = GetGameOidCount();
    // One actor more than there are free slots. The vector gets its full size at once, so the
    // addresses handed to the registry stay valid. The loop below stops before the last element,
    // which is the one to be refused.
    std::vector<TestOid> oids(CGameOid::kRegistryCapacity - base + 1);
    for (size_t i = 0; i + 1 < oids.size(); ++i)
        ASSERT_TRUE(AddGameOid(&oids[i]));
    EXPECT_EQ(CGameOid::kRegistryCapacity, GetGameOidCount());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AddGameOid(&oids.back()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("registry is full")) << log;
    EXPECT_EQ(CGameOid::kRegistryCapacity, GetGameOidCount());
    // The refused actor is passed as well; the count still comes back to base.
    for (TestOid& oid : oids)
        RemoveGameOid(&oid);
    EXPECT_EQ(base, GetGameOidCount());
}

TEST_F(ActorBaseTest, MoveVisualToBoneLeavesTheVisualWithoutTheBone)
{
    CMesh mesh; // no graphics object: no bones
    CMesh visual;
    // A position away from the origin, so that a visual reset to zero would not pass for one left
    // alone.
    visual.SetPos(Qorv::Vector3(4.0f, 5.0f, 6.0f));
    CGameOid::MoveVisualToBone(&visual, &mesh, 10, Qorv::Matrix4::IDENTITY);
    Qorv::Vector3 pos;
    visual.GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(4.0f, 5.0f, 6.0f), pos);
}

TEST_F(ActorBaseTest, MoveVisualToBonePlacesTheVisualAtTheOffsetInTheBonesFrame)
{
    CMesh* mesh = static_cast<CMesh*>(MakeMeshArchetype()->MakeVisual());
    ASSERT_NE(nullptr, mesh);
    // Without bone 11 the visual would simply stay where it was, as in the test above, so the bone
    // is required first. GetBoneIndex maps the number 11 to an index, and MoveVisualToBone takes
    // the number.
    ASSERT_GE(mesh->GetBoneIndex(11), 0);
    mesh->SetPos(Qorv::Vector3(2.0f, 0.0f, 0.0f));
    CMesh visual;
    Qorv::Matrix4 offset = Qorv::Matrix4::IDENTITY;
    Qorv::MatrixTranslate(offset, 0.0f, 1.0f, 0.0f);
    CGameOid::MoveVisualToBone(&visual, mesh, 11, offset);
    Qorv::Vector3 pos;
    visual.GetProvidedPos(pos);
    // The mesh at (2, 0, 0) plus the offset (0, 1, 0) in the bone's frame gives (2, 1, 0). Either
    // part missing would show in x or in y.
    EXPECT_EQ(Qorv::Vector3(2.0f, 1.0f, 0.0f), pos);
    // The mesh came from the archetype's MakeVisual and is given back through DestroyObject; the
    // visual lives on the stack.
    CVisual::DestroyObject(mesh);
}
