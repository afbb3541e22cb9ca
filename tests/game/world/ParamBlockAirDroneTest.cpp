// The air-drone block read from stream records: its labels and their order,
// every default for omitted keys, and the fixed text field.
#include "game/world/CParamBlockAirDrone.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// Builds each block from a stream record, as level loading would, so a test sees what the record
// reader made of the keys rather than values set by hand.
class ParamBlockAirDroneTest : public QorvTest::ObjectRecordTest
{
protected:
    // Wraps the properties in a one-object record and reads that record back as the block. The
    // property list carries the same name as the class, and blocks that live side by side in a
    // test are given different ids.
    static CParamBlockAirDrone* Read(uint64_t id, const PropertyListBuilder& list)
    {
        SObjectRecord record{id, "CParamBlockAirDrone", "Drone", {}};
        record.List("CParamBlockAirDrone", list);
        return QorvTest::ReadObjectRecordAs<CParamBlockAirDrone>(record);
    }
};

} // namespace

TEST_F(ParamBlockAirDroneTest, ListsItsLabelsInOrder)
{
    // The expected sequence is built in runs of one type: one int, 23 floats, one int, 7 floats
    // and one string, 33 labels in all.
    std::vector<QorvTest::Label> expected = {{"Initial Flags", kInt}};
    for (const char* label :
         {"Collide Radius",        "Respawn Delay",      "Dying Time",        "Height Offset",
          "Lag Distance",          "Height Sway",        "Height Sway Time",  "Roll Sway",
          "Roll Sway Time",        "Health Regen Delay", "Health Regen Rate", "Choose Sway Point Time",
          "Catch-up Time",         "Idle Sway Interval", "Idle Sway Offset",  "Idle Sway Radius",
          "Follow Sway Interval",  "Follow Sway Offset", "Sweep Radius",      "Sweep Targeting Delay",
          "Abducto Beam Duration", "Sweep Wait Time",    "Travel Speed"})
        expected.emplace_back(label, kFloat);
    expected.emplace_back("Abductee Limit", kInt);
    for (const char* label : {"Guard Radius", "Guard Targeting Delay", "Destroy Damage", "Death Ray Radius",
                              "Death Ray Fire Length", "Death Ray Damage", "Death Ray Fire Delay"})
        expected.emplace_back(label, kFloat);
    expected.emplace_back("Event Script Function", kString);
    // Comparing whole vectors checks names, types, order and count together, so a property added,
    // dropped, moved or retyped in the block fails here until this list is changed to match.
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockAirDrone::sPropertyList));
}

TEST_F(ParamBlockAirDroneTest, OmittedKeysKeepTheirDefaultsInEveryBlock)
{
    PropertyListBuilder first;
    first.Int("Initial Flags", 3)
        .Float("Sweep Radius", 22.0f)
        .Int("Abductee Limit", 4)
        .String("Event Script Function", "Drone_OnEvent");
    PropertyListBuilder second; // carries nothing: every value is the default, not the first block's
    second.Float("Travel Speed", 9.0f);
    // The first block is read before the second, so a value that leaked from one read into the
    // next would show up in b.
    CParamBlockAirDrone* a = Read(0x750000001ull, first);
    CParamBlockAirDrone* b = Read(0x750000002ull, second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(3, a->miInitialFlags);
    EXPECT_EQ(22.0f, a->mfSweepRadius);
    EXPECT_EQ(4, a->miAbducteeLimit);
    EXPECT_STREQ("Drone_OnEvent", a->macEventScriptFunction);
    // The first list leaves out the travel speed, so a holds its default of 15, while b holds the
    // 9 given to it.
    EXPECT_EQ(15.0f, a->mfTravelSpeed);

    EXPECT_EQ(9.0f, b->mfTravelSpeed);
    EXPECT_EQ(0, b->miInitialFlags);
    EXPECT_EQ(1, b->miAbducteeLimit);
    EXPECT_STREQ("", b->macEventScriptFunction);
    using D = CParamBlockAirDrone;
    // The table pairs pointers to members with their defaults so that one loop can check them all.
    // It holds 29 of the 30 float properties; the travel speed is left to the checks above because
    // the second list sets it. The sweep radius is the telling entry: a was given 22, and b must
    // still have 15.
    const struct
    {
        float D::*field;
        float value;
    } defaults[] = {{&D::mfCollideRadius, 1},
                    {&D::mfRespawnDelay, 5},
                    {&D::mfDyingTime, 2},
                    {&D::mfHeightOffset, 4},
                    {&D::mfLagDistance, 2},
                    {&D::mfHeightSway, 0.7f},
                    {&D::mfHeightSwayTime, 4},
                    {&D::mfRollSway, 0.26f},
                    {&D::mfRollSwayTime, 3},
                    {&D::mfHealthRegenDelay, 0.5f},
                    {&D::mfHealthRegenRate, 4},
                    {&D::mfChooseSwayPointTime, 2},
                    {&D::mfCatchUpTime, 2.5f},
                    {&D::mfIdleSwayInterval, 3},
                    {&D::mfIdleSwayOffset, 3},
                    {&D::mfIdleSwayRadius, 1.5f},
                    {&D::mfFollowSwayInterval, 2},
                    {&D::mfFollowSwayOffset, 1},
                    {&D::mfSweepRadius, 15},
                    {&D::mfSweepTargetingDelay, 1.5f},
                    {&D::mfAbductoBeamDuration, 2},
                    {&D::mfSweepWaitTime, 2},
                    {&D::mfGuardRadius, 15},
                    {&D::mfGuardTargetingDelay, 1},
                    {&D::mfDestroyDamage, 50},
                    {&D::mfDeathRayRadius, 5},
                    {&D::mfDeathRayFireLength, 0.5f},
                    {&D::mfDeathRayDamage, 100},
                    {&D::mfDeathRayFireDelay, 10}};
    // The comparison is exact, which works because the literals are floats or small whole numbers.
    // A failure prints only the index, counted from 0: "default 18" is mfSweepRadius.
    for (size_t i = 0; i < sizeof(defaults) / sizeof(defaults[0]); ++i)
        EXPECT_EQ(defaults[i].value, b->*defaults[i].field) << "default " << i;
}

TEST_F(ParamBlockAirDroneTest, AScriptFunctionLongerThanTheFieldIsCutToIt)
{
    // The name must be longer than the field, or the cut would not be exercised; raising
    // kEventScriptFunctionSize beyond 40 calls for a longer name here.
    const std::string name(40, 'f');
    PropertyListBuilder list;
    list.String("Event Script Function", name).Float("Death Ray Damage", 7.0f);
    CParamBlockAirDrone* block = Read(0x750000003ull, list);
    ASSERT_NE(nullptr, block);
    // One byte of the field is kept for the terminator, hence the size minus one. Building a
    // std::string from the array stops at that terminator, so a missing one would also make this
    // comparison fail.
    EXPECT_EQ(name.substr(0, CParamBlockAirDrone::kEventScriptFunctionSize - 1),
              std::string(block->macEventScriptFunction));
    EXPECT_EQ(7.0f, block->mfDeathRayDamage); // the later key still lines up
}
