// Counts that level data feeds into loops and allocations are cut to a cap
// from their meaning, with one warning naming the object, the property and
// the value: one row per family of placed class.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "framework/effect/CEffectZap.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CPlayerManager.h"
#include "game/props/PropManager.h"
#include "game/weapons/CParamBlockWeaponBallLightning.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/world/CLandingPad.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace LevelCountCapTests {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Fixed ids let one record refer to another and let a test find the loaded object in the
// UidRegistry.
constexpr uint64_t kBallArchId = 0x9A0000001ull;
constexpr uint64_t kBlockId = 0x9A0000002ull;
constexpr uint64_t kHeatId = 0x9A0000003ull;

// Each test needs the object records and the prop manager running. TearDown also clears up what
// only some cases create, such as the heat manager, and it runs between the rows of the table test
// as well as at the end.
class LevelCountCapTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        PropManager::Init();
    }
    void TearDown() override
    {
        // The heat manager goes before the purge and before the player and prop managers are shut
        // down.
        if (CHeatManager* heat = CHeatManager::Instance())
            CGameObject::DestroyObject(heat);
        CGameObject::PurgeDeadObjects();
        CPlayerManager::Shutdown();
        PropManager::Shutdown();
        ObjectRecordTest::TearDown();
    }
};

SObjectRecord BallArchetype(int strands)
{
    SObjectRecord record{kBallArchId, "CProjectileBallLightningArch", "BallArch", {}};
    record.List("CProjectileBallLightningArch", PropertyListBuilder().Int("Zap Num Strands", strands));
    return record;
}

// Reads the records, links and initialises them.
bool Load(const std::vector<SObjectRecord>& records)
{
    // The first record that can't be read ends the load with nothing linked. Linking waits until
    // the last record is read, so that references between records can be resolved.
    for (const SObjectRecord& record : records)
        if (!QorvTest::ReadObjectRecord(record))
            return false;
    QorvTest::LinkAndInitPlacedObjects();
    return true;
}

// Loads a heat manager for the given number of players and returns the biped cap it reports. A
// failed load gives -1, which matches no expected cap, so the caller's comparison fails without a
// null manager being used.
long long HeatBipedCap(int players, int totalBipeds, float multiplier)
{
    CPlayerManager::Init(players, 1u);
    QorvTest::SHeatManagerValues values;
    values.totalBipeds[0] = totalBipeds;
    values.multiplayerCapMultiplier = multiplier;
    if (!Load({QorvTest::HeatManagerRecord(kHeatId, values)}) || !CHeatManager::Instance())
        return -1;
    unsigned int bipeds = 0;
    unsigned int vehicles = 0;
    unsigned int turrets = 0;
    CHeatManager::Instance()->GetMaxCaps(bipeds, vehicles, turrets);
    return bipeds;
}

// One case of the table. The load function runs inside the loop, not when the table is built,
// because each case needs a freshly set up fixture. The warning is matched as a part of the logged
// text.
struct SRow
{
    const char* what;
    std::function<long long()> load; // the count as the object uses it
    const char* warning;
    long long bounded;
};

TEST_F(LevelCountCapTest, AnOversizeCountIsCutToItsCapWithOneWarningNamingObjectPropertyAndValue)
{
    const SRow rows[] = {
        {"zap strands of a projectile archetype",
         [] {
             if (!Load({BallArchetype(1000)}))
                 return -1ll;
             auto* arch = static_cast<CProjectileBallLightningArch*>(Qorv::UidRegistry::Lookup(kBallArchId));
             return static_cast<long long>(arch->mZapParams.muStrands);
         },
         "CProjectileBallLightningArch: \"BallArch\": \"Zap Num Strands\" 1000 is more than 4; 4 are used", 4},
        {"arcs of a weapon's tuning block, an object without a name",
         [] {
             // The record carries the name BallParams, yet the expected warning identifies the
             // object by its id, the value of kBlockId.
             SObjectRecord block{kBlockId, "CParamBlockWeaponBallLightning", "BallParams", {}};
             block.List("CParamBlockWeaponBallLightning", PropertyListBuilder()
                                                              .Instance("Projectile Archetype Ref", kBallArchId)
                                                              .Int("Base Num of Lightning Arcs", 1000000));
             // Two strands are under the cap of 4, so the archetype adds no warning of its own and
             // the count of one still holds.
             if (!Load({BallArchetype(2), block}))
                 return -1ll;
             auto* tuning = static_cast<CParamBlockWeaponBallLightning*>(Qorv::UidRegistry::Lookup(kBlockId));
             return tuning ? static_cast<long long>(tuning->GetNumArcs(0)) : -1ll;
         },
         "CParamBlockWeaponBallLightning: object 0x9a0000002: \"Base Num of Lightning Arcs\" 1000000 is more than "
         "16; 16 are used",
         16},
        {"caps of the heat manager, which size its table of spawned objects",
         [] { return HeatBipedCap(1, 100000, 1.0f); },
         "CHeatManager: \"HeatManager\": \"Total Bipeds\" 100000 is more than 256; 256 are used", 256},
        {"light cones of a landing pad archetype, linked without its model",
         [] {
             // The derived struct makes _onLink callable from here. The archetype is a plain local
             // that was never read from a record, so the count is put straight into its field.
             struct SLinkable : CLandingPadArchetype
             {
                 using CLandingPadArchetype::_onLink;
             } archetype;
             archetype.miNumLightCones = 70000;
             archetype._onLink(); // fails for want of a pad model, after the cap
             return static_cast<long long>(archetype.miNumLightCones);
         },
         "\"Number of Light Cones\" 70000 is more than 32; 32 are used", 32},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        QorvTest::LogCapture log;
        EXPECT_EQ(row.bounded, row.load());
        std::vector<std::string> caps;
        // Only cap warnings are counted; other warnings that a load gives don't matter here.
        for (const std::string& text : log.Texts(Qorv::Log::kWarning))
            if (text.find("is more than") != std::string::npos)
                caps.push_back(text);
        // This has to be an ASSERT, as the next line reads caps[0].
        ASSERT_EQ(1u, caps.size());
        EXPECT_NE(std::string::npos, caps[0].find(row.warning)) << caps[0];
        // Rows reuse ids, such as kBallArchId in the first two, so each starts from a clean
        // fixture. The calls stay paired: gtest made the first SetUp and makes the last TearDown.
        TearDown();
        SetUp();
    }
}

// Two players scale the caps; a huge multiplier stays within the cap instead
// of overflowing the conversion to a count.
TEST_F(LevelCountCapTest, AHugeMultiplayerMultiplierKeepsTheHeatCapsBounded)
{
    // 12 times 1e30 is far beyond any integer count, and converting such a float is undefined in
    // C++, so the limit has to apply before the conversion. The ASSERT also stops a failed load,
    // which gives -1, before the manager is used below.
    ASSERT_EQ(256, HeatBipedCap(2, 12, 1e30f));
    // Bipeds and vehicles scaled to the cap, the turret as read, and the table's spare room.
    EXPECT_EQ(256u + 256u + 1u + CHeatManager::kExtraTableRoom, CHeatManager::Instance()->GetMaxSpawnNum());
}

} // namespace LevelCountCapTests
