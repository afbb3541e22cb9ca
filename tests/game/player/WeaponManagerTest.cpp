// The weapon manager's per-tick walk: the saucer's weapons first, then each
// local player's alien's seven in player order; empty slots, a missing saucer
// and a player without an alien are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CWeapon.h"
#include "game/player/CWeaponManager.h"
#include "tests/game/world/GameWorldTestSupport.h"

namespace {

// One call as a weapon saw it. The time is compared exactly, which holds because the manager
// passes it on without any arithmetic.
struct SUpdate
{
    std::string weapon;
    float dt;
    bool operator==(const SUpdate& other) const { return weapon == other.weapon && dt == other.dt; }
};

// Shared by all weapons, so the order of the entries is the order of the calls across the saucer
// and both aliens. A test that updates twice must clear it in between.
std::vector<SUpdate> gWeaponUpdates;

class NamedWeapon : public CWeapon
{
public:
    explicit NamedWeapon(std::string name) : mName(std::move(name)) {}
    void PersistantUpdate(float dt) override { gWeaponUpdates.push_back({mName, dt}); }

private:
    std::string mName;
};

// Opens the saucer's weapon slots to the test. The slot gets a bare pointer, the fixture remains
// the owner, and null empties the slot.
class SlotUfo : public CGameOidUfo
{
public:
    void Arm(int type, CWeapon* weapon) { mapWeaponsUfo[type] = weapon; }
};

class SlotZeth : public CGameOidZeth
{
public:
    void Arm(int type, CWeapon* weapon) { mapWeapons[type] = weapon; }
};

class WeaponManagerTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        gWeaponUpdates.clear();
        // The letter tells the owner: index 0 gives "u" for the saucer, 1 gives "a" and 2 gives
        // "b" for the aliens. The weapon at [1][3] is therefore "a3".
        for (int i = 0; i < 3; ++i)
            for (int type = 0; type < 7; ++type)
                mWeapons[i].push_back(std::make_unique<NamedWeapon>(std::string(1, "uab"[i]) + std::to_string(type)));
    }
    void TearDown() override
    {
        gWeaponUpdates.clear();
        GameWorldTest::TearDown();
    }
    // Every slot armed but the listed empty ones.
    void ArmUfo(SlotUfo& ufo, std::vector<int> empty = {})
    {
        // Stops at the saucer's own number of slots, which is five, so the last two of the seven
        // weapons made for it stay unused.
        for (int type = 0; type < CGameOidUfo::kNumWeapons; ++type)
            if (std::find(empty.begin(), empty.end(), type) == empty.end())
                ufo.Arm(type, mWeapons[0][static_cast<size_t>(type)].get());
    }
    void ArmZeth(SlotZeth& zeth, int owner, std::vector<int> empty = {})
    {
        for (int type = 0; type < 7; ++type)
            if (std::find(empty.begin(), empty.end(), type) == empty.end())
                zeth.Arm(type, mWeapons[owner][static_cast<size_t>(type)].get());
    }
    static std::vector<SUpdate> Expected(const std::vector<std::string>& names, float dt)
    {
        std::vector<SUpdate> updates;
        for (const std::string& name : names)
            updates.push_back({name, dt});
        return updates;
    }

    std::vector<std::unique_ptr<NamedWeapon>> mWeapons[3];
};

TEST_F(WeaponManagerTest, TheSaucerGoesFirstThenPlayerZerosSevenThenPlayerOnesEmptySlotsSkipped)
{
    SlotUfo ufo;
    SlotZeth first, second;
    // Slot 2 of the saucer and slot 3 of the first alien stay empty, so "u2" and "a3" are missing
    // from the expected list while the weapons after them still follow.
    ArmUfo(ufo, {2});
    ArmZeth(first, 1, {3});
    ArmZeth(second, 2);
    CGameOidZeth* const zeths[] = {&first, &second};
    CWeaponManager::UpdateWeapons(0.25f, &ufo, zeths, 2);
    EXPECT_EQ(
        Expected({"u0", "u1", "u3", "u4", "a0", "a1", "a2", "a4", "a5", "a6", "b0", "b1", "b2", "b3", "b4", "b5", "b6"},
                 0.25f),
        gWeaponUpdates);

    // No saucer, and a player slot without an alien.
    gWeaponUpdates.clear();
    // The null stands first, so the walk has to go on past it to reach the second alien.
    CGameOidZeth* const onlySecond[] = {nullptr, &second};
    CWeaponManager::UpdateWeapons(0.5f, nullptr, onlySecond, 2);
    EXPECT_EQ(Expected({"b0", "b1", "b2", "b3", "b4", "b5", "b6"}, 0.5f), gWeaponUpdates);
}

TEST_F(WeaponManagerTest, TheTickTakesTheRegisteredSaucerAndSkipsALocalPlayerWithoutAnAlien)
{
    SlotUfo ufo;
    ArmUfo(ufo);
    // This is the saucer's slot 4: with it empty, "u0" to "u3" are what remains of its weapons.
    ufo.Arm(CGameOidUfo::kWeaponAbductionRay, nullptr);
    CSharedAvatarManager::Instance()->SetUfo(&ufo);
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    // The player list is written directly, so the old entry and count are kept and put back before
    // the stack player goes away.
    CPlayer* const savedPlayer = CPlayerManager::smapPlayerList[0];
    const int savedLocals = CPlayerManager::smiNumLocalPlayers;
    CPlayerManager::smapPlayerList[0] = &player;
    CPlayerManager::smiNumLocalPlayers = 1;

    // Unlike UpdateWeapons, this call is given no avatars and finds the saucer and the players
    // itself through their managers.
    CWeaponManager::Update(1.0f / 30.0f);
    EXPECT_EQ(Expected({"u0", "u1", "u2", "u3"}, 1.0f / 30.0f), gWeaponUpdates);

    CPlayerManager::smapPlayerList[0] = savedPlayer;
    CPlayerManager::smiNumLocalPlayers = savedLocals;
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    gWeaponUpdates.clear();
    CWeaponManager::Update(1.0f / 30.0f);
    EXPECT_TRUE(gWeaponUpdates.empty()) << "no saucer and no players: nothing";
}

} // namespace
