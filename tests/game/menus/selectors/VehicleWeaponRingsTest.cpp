// The rings of the saucer's and the mech's weapon menus: they show the
// menu's highlight, offer only what the vehicle allows, write the entry
// stepped to into the menu, and without the menu or the saucer write nothing.
#include <memory>

#include "game/menus/selectors/CShellGorboWeaponSelector.h"
#include "game/menus/selectors/CShellUfoWeaponSelector.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CGorboWeaponSelector.h"
#include "game/vehicles/CUfoWeaponSelector.h"
#include "tests/game/menus/selectors/RingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class VehicleWeaponRingsTest : public QorvTest::RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        CInventoryManager::Init(); // once a run; the mech's unlocks are read only after it
        CInventoryManager::Instance()->Reset();
    }
    void TearDown() override
    {
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CInventoryManager::Instance()->Reset();
        RingTest::TearDown();
    }
    static void Unlock(std::initializer_list<unsigned> upgradeables)
    {
        for (unsigned upgradeable : upgradeables)
            CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
    }
    void Step(CShellRadialSelector& ring, const char* command)
    {
        EXPECT_EQ(1, ring.ExecuteCommand(command, 0, nullptr));
        ring.Update(0.0f);
    }
};

// The saucer's ring starts on the menu's weapon and steps past the weapons
// not unlocked; the menu holds the entry's type. With the death ray alone
// allowed, RIGHT stays on it.
TEST_F(VehicleWeaponRingsTest, TheSaucersRingStepsThroughItsAllowedWeaponsIntoTheMenu)
{
    CGameOidUfo ufo;
    CSharedAvatarManager::Instance()->SetUfo(&ufo);
    CUfoWeaponSelector menu;
    menu.SetHighlightedIndex(CGameOidUfo::kWeaponDeathRay);
    auto* ring = Make<CShellUfoWeaponSelector>({{"numweapons", "5"}});
    Unlock({13}); // death ray
    ring->Update(0.0f);
    EXPECT_EQ(1, Published("weap_desc"));
    Step(*ring, "RIGHT");
    EXPECT_EQ(1, ring->GetCurrentIndex()) << "the others refused: stays";
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, menu.GetHighlightedIndex());
    EXPECT_EQ(3, Published("weap2"));

    Unlock({15, 14, 12}); // phase splitter, electro cone, abduction ray; no sonic boom
    struct SStep
    {
        const char* command;
        int type;
    };
    const SStep steps[] = {{"RIGHT", CGameOidUfo::kWeaponPhaseSplitter},
                           {"RIGHT", CGameOidUfo::kWeaponElectroCone},
                           {"RIGHT", CGameOidUfo::kWeaponAbductionRay},
                           {"RIGHT", CGameOidUfo::kWeaponDeathRay},
                           {"LEFT", CGameOidUfo::kWeaponAbductionRay}};
    for (const SStep& s : steps)
    {
        Step(*ring, s.command);
        EXPECT_EQ(s.type, menu.GetHighlightedIndex()) << s.command;
        EXPECT_EQ(s.type + 1, Published("weap_desc")) << s.command;
    }
    EXPECT_EQ(2, Published("weap5"));

    const char* argv[] = {"2"};
    ring->ExecuteCommand("radialSelect", 1, argv);
    EXPECT_EQ(CGameOidUfo::kWeaponAbductionRay, menu.GetHighlightedIndex()) << "the sonic boom is refused";
}

// Without a saucer nothing is offered; without the menu the ring shows entry
// 1 and steps write nothing anywhere.
TEST_F(VehicleWeaponRingsTest, TheSaucersRingWithoutSaucerOrMenu)
{
    Unlock({13, 16, 15, 14, 12});
    {
        CUfoWeaponSelector menu;
        menu.SetHighlightedIndex(CGameOidUfo::kWeaponSonicBoom);
        auto* ring = Make<CShellUfoWeaponSelector>({{"numweapons", "5"}});
        Step(*ring, "RIGHT");
        EXPECT_EQ(CGameOidUfo::kWeaponSonicBoom, menu.GetHighlightedIndex()) << "no saucer, nothing allowed";
        EXPECT_EQ(3, Published("weap1"));
    }
    ASSERT_EQ(nullptr, CUfoWeaponSelector::GetInstance());
    CGameOidUfo ufo;
    CSharedAvatarManager::Instance()->SetUfo(&ufo);
    auto* ring = Make<CShellUfoWeaponSelector>({{"numweapons", "5"}});
    EXPECT_EQ(1, ring->GetCurrentIndex());
    Step(*ring, "RIGHT");
    EXPECT_EQ(1, ring->GetCurrentIndex()) << "the menu's index is what it shows";
    EXPECT_EQ(1, Published("weap_desc"));
}

// The mech's ring offers the belch, heat beam and wind breaker as unlocked,
// never big butt or grab; it starts on the menu's mode and writes the mode
// stepped to.
TEST_F(VehicleWeaponRingsTest, TheMechsRingOffersItsUnlockedModesIntoTheMenu)
{
    auto menu = std::make_unique<CGorboWeaponSelector>();
    menu->SetCurrentIndex(CGameOidGorbo::kAttackHeatBeam);
    auto* ring = Make<CShellGorboWeaponSelector>({{"numweapons", "5"}});
    Unlock({19}); // heat beam
    Step(*ring, "RIGHT");
    Step(*ring, "LEFT");
    EXPECT_EQ(2, ring->GetCurrentIndex()) << "the others refused: stays";
    EXPECT_EQ(CGameOidGorbo::kAttackHeatBeam, menu->GetCurrentIndex());

    Unlock({20, 21}); // belch, wind breaker
    Step(*ring, "RIGHT");
    EXPECT_EQ(CGameOidGorbo::kAttackWindBreaker, menu->GetCurrentIndex());
    Step(*ring, "RIGHT");
    EXPECT_EQ(CGameOidGorbo::kAttackBelch, menu->GetCurrentIndex()) << "past big butt and grab";
    EXPECT_EQ(3, Published("weap4"));
    EXPECT_EQ(3, Published("weap5"));
    Step(*ring, "LEFT");
    EXPECT_EQ(CGameOidGorbo::kAttackWindBreaker, menu->GetCurrentIndex());

    menu.reset();
    EXPECT_EQ(1, ring->GetCurrentIndex()) << "no menu";
    Step(*ring, "RIGHT");
    EXPECT_EQ(nullptr, CGorboWeaponSelector::spInstance);
}

} // namespace
