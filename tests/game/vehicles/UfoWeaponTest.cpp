// The saucer's weapon base: timed extend and retract with and without an
// animated mesh, the idle animation after a transition that ran its time,
// and the animated-mesh archetype that names the three animations per record.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/vehicles/ufo/CAnimObjectUfoWeaponArchetype.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/ufo/CWeaponUfo.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A minimal owner for the weapon under test: fixed position, zero velocity and full health, with
// Kill and _takeDamage doing nothing, so no result can depend on what happens to the owner.
class UfoWeaponOwner : public CGameOid
{
public:
    void GetProvidedPos(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 10.0f, 0.0f); }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// Exposes the post-load step to build archetypes in code.
class UfoWeaponArch : public CAnimObjectUfoWeaponArchetype
{
public:
    using CAnimObjectUfoWeaponArchetype::_onPostStuff;
};

// Arch builds an archetype, Weapon puts it into the block and initializes a weapon from it, and
// Tick moves the clock and the weapon together. Archetypes and animations stay alive in the
// fixture until TearDown, because the weapon and the archetypes refer to them by raw pointer.
class UfoWeaponTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        CGameTimer::Reset();
        // Near the wrap, so every span is an unsigned difference.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFF00u;
    }
    void TearDown() override
    {
        // Users go before what they use: the weapon, then the archetypes its block names, then the
        // animations those archetypes point to.
        mpWeapon.reset();
        mArchs.clear();
        mAnims.clear();
        // The scratch is static and still holds a pointer to this fixture's model, so it is
        // cleared before the next test can read it.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CGameTimer::Reset();
        VisualTest::TearDown();
    }
    // An archetype over the test model with the given lengths; a negative length: no such animation.
    UfoWeaponArch* Arch(float in, float out, float idle)
    {
        // The scratch and the slots are shared by all archetypes. Clearing them here keeps one
        // call's entries out of the next, and the model goes in before the archetype is
        // constructed.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
        mArchs.emplace_back(new UfoWeaponArch());
        UfoWeaponArch* arch = mArchs.back().get();
        // The order gives the indices of mapWeaponAnims: 0 in, 1 out, 2 idle. Zero still makes an
        // animation of no length; only a negative value leaves the entry unset.
        const float lengths[3] = {in, out, idle};
        for (unsigned int i = 0; i < 3; ++i)
            if (lengths[i] >= 0.0f)
            {
                mAnims.push_back(QorvTest::MakeTestAnimation(lengths[i]));
                arch->mapWeaponAnims[i] = mAnims.back().get();
            }
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions need a function returning
        // void. A failed load is reported, but the archetype is still returned.
        EXPECT_EQ(0u, arch->_onPostStuff());
        return arch;
    }
    // Sets the mesh archetype in the block before Initialize; null gives a weapon without an
    // animated mesh. Each call replaces the previous weapon, so references from earlier calls
    // dangle.
    CWeaponUfo& Weapon(CVisualArchetype* mesh)
    {
        mBlock.mpWeaponMeshArchetype = mesh;
        mpWeapon.reset(new CWeaponUfo());
        EXPECT_TRUE(mpWeapon->Initialize(&mOwner, &mBlock, false));
        return *mpWeapon;
    }
    // The clock moves before Update, so the weapon sees the new time. The first 499 ms tick of a
    // test wraps the counter: 256 ms reach zero from 0xFFFFFF00, and the clock reads 243.
    void Tick(uint32_t ms)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        mpWeapon->Update(ms * 0.001f, nullptr);
    }

    UfoWeaponOwner mOwner;
    CParamBlockWeapon mBlock;
    std::unique_ptr<CWeaponUfo> mpWeapon;
    std::vector<std::unique_ptr<UfoWeaponArch>> mArchs;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
};

// Without an animated mesh the construction times stand: 500 ms out, 1000 ms in.
TEST_F(UfoWeaponTest, AWeaponWithoutAnAnimatedMeshStillRunsTimedTransitions)
{
    CWeaponUfo& weapon = Weapon(nullptr);
    EXPECT_EQ(nullptr, weapon.GetAnimObject());
    EXPECT_TRUE(weapon.IsDoneWithTransition());
    struct SCase
    {
        bool extend;
        uint32_t length;
    };
    for (const SCase c : {SCase{true, 500u}, SCase{false, 1000u}})
    {
        c.extend ? weapon.StartExtending(0.0f) : weapon.StartRetracting(0.0f);
        EXPECT_EQ(c.length, weapon.GetTransitionLength());
        EXPECT_FALSE(weapon.IsDoneWithTransition());
        EXPECT_EQ(0.0f, weapon.GetSwitchAnimTimePercentage());
        // One millisecond short must still be running, and the next must finish it, so the end is
        // inclusive: elapsed time equal to the length counts as done.
        Tick(c.length - 1);
        EXPECT_FALSE(weapon.IsDoneWithTransition()) << c.length;
        Tick(1);
        EXPECT_TRUE(weapon.IsDoneWithTransition()) << c.length;
    }
}

// The out animation (2 s) sets the extend time and the in animation (1 s) the retract time. The
// argument is the fraction already covered, so from 0.5 there remain 2.0 * (1 - 0.5) = 1 s, or
// 1000 ms.
TEST_F(UfoWeaponTest, ExtendingFromHalfWayRunsHalfTheAnimationsLengthAndStartsItThere)
{
    CWeaponUfo& weapon = Weapon(Arch(1.0f, 2.0f, 1.0f));
    ASSERT_NE(nullptr, weapon.GetAnimObject());
    EXPECT_FLOAT_EQ(2.0f, weapon.GetExtendTime());
    EXPECT_FLOAT_EQ(1.0f, weapon.GetRetractTime());
    weapon.StartExtending(0.5f);
    EXPECT_EQ(CWeaponUfo::kTransitionExtending, weapon.GetTransitionState());
    EXPECT_EQ(1000u, weapon.GetTransitionLength());
    EXPECT_NEAR(0.5f, weapon.GetSwitchAnimTimePercentage(), 1e-4f);
    EXPECT_EQ(std::string("ufo_weap_out"), weapon.GetAnimObject()->GetCurAnimRefName());
    Tick(999);
    EXPECT_FALSE(weapon.IsDoneWithTransition());
    Tick(1);
    EXPECT_TRUE(weapon.IsDoneWithTransition());
    EXPECT_EQ(std::string("ufo_weap_idle"), weapon.GetAnimObject()->GetCurAnimRefName())
        << "a transition that ran its time hands over to the idle animation";
    EXPECT_EQ(0.0f, weapon.GetSwitchAnimTimePercentage()) << "no transition runs, whatever the mesh shows";
}

// A zero-length extend animation makes the extend a no-op; a mesh without an
// idle animation holds the last pose; a switch-off abandons a transition
// without the idle; a retract started during an extend replaces it.
TEST_F(UfoWeaponTest, ZeroLengthsMissingIdlesAndReplacedOrAbandonedTransitions)
{
    {
        // With an out animation of length zero the extend is over at once, without a tick.
        CWeaponUfo& weapon = Weapon(Arch(1.0f, 0.0f, -1.0f));
        weapon.StartExtending(0.0f);
        EXPECT_TRUE(weapon.IsDoneWithTransition());
        EXPECT_EQ(0u, weapon.GetTransitionLength());
    }
    {
        CWeaponUfo& weapon = Weapon(Arch(1.0f, 1.0f, -1.0f));
        weapon.StartExtending(0.0f);
        Tick(1000);
        EXPECT_TRUE(weapon.IsDoneWithTransition());
        // The transition is done, but this archetype has no idle to hand over to, so the out
        // animation stays current.
        EXPECT_EQ(std::string("ufo_weap_out"), weapon.GetAnimObject()->GetCurAnimRefName());
    }
    {
        CWeaponUfo& weapon = Weapon(Arch(1.0f, 2.0f, 1.0f));
        weapon.StartExtending(0.0f);
        Tick(300);
        // The retract goes by its own argument, not by the 300 ms already extended: 1.0 * (1 -
        // 0.25) = 750 ms on the in animation.
        weapon.StartRetracting(0.25f);
        EXPECT_EQ(CWeaponUfo::kTransitionRetracting, weapon.GetTransitionState());
        EXPECT_EQ(750u, weapon.GetTransitionLength());
        EXPECT_EQ(CGameTimer::suGameTimerLowerOrderMilliseconds, weapon.GetTransitionStart()) << "the timer restarts";
        weapon.SwitchTo(false);
        EXPECT_TRUE(weapon.SwitchFrom(false));
        // Done although the clock has not moved since the retract began: the switch-off ended it,
        // not the time.
        EXPECT_TRUE(weapon.IsDoneWithTransition());
        // Longer than the 750 ms, and this archetype does have an idle, so a transition still
        // pending would show it here.
        Tick(1000);
        EXPECT_EQ(std::string("ufo_weap_in"), weapon.GetAnimObject()->GetCurAnimRefName())
            << "an abandoned transition requests no idle";
    }
}

// Both archetypes are built before either is read, so the first one's names also show that the
// second load left them alone. An unset animation takes no entry: the second counts two, not
// three.
TEST_F(UfoWeaponTest, TheArchetypeKeepsEachRecordsAnimationsApart)
{
    UfoWeaponArch* first = Arch(1.0f, 1.0f, 1.0f);
    UfoWeaponArch* second = Arch(1.0f, 1.0f, -1.0f);
    std::vector<std::string> names[2];
    for (int i = 0; i < 2; ++i)
        for (int entry = 0; entry < static_cast<int>((i ? second : first)->GetCount()); ++entry)
        {
            names[i].push_back((i ? second : first)->GetRefName(entry));
            EXPECT_TRUE((i ? second : first)->IsStateAnim(entry));
        }
    EXPECT_EQ(std::vector<std::string>({"ufo_weap_in", "ufo_weap_out", "ufo_weap_idle"}), names[0]);
    EXPECT_EQ(std::vector<std::string>({"ufo_weap_in", "ufo_weap_out"}), names[1])
        << "a record that leaves the idle unset has none, not the previous record's";
}

class UfoWeaponArchetypeRecordTest : public QorvTest::ObjectRecordTest
{};

TEST_F(UfoWeaponArchetypeRecordTest, ListsItsLabelsInOrder)
{
    using namespace QorvTest::PropertyType;
    // The vectors compare element by element, so a missing, extra or reordered label fails, as
    // does a changed type.
    EXPECT_EQ(std::vector<QorvTest::Label>(
                  {{"Weapon In Anim", kAsset}, {"Weapon Out Anim", kAsset}, {"Weapon Idle Anim", kAsset}}),
              QorvTest::ListedLabels(CAnimObjectUfoWeaponArchetype::sPropertyList));
}

} // namespace
