// The cars' drop-off blocks: read by their class names, seats checked at
// link, taken by a car from its archetype, and used once per car.
#include "tests/framework/level/ObjectRecordSupport.h"

#include "engine/core/asset/UidRegistry.h"
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"
#include "game/props/CPropArchetype.h"
#include "game/bosses/CCarArchetype.h"
#include "game/bosses/CGameOidAICar.h"
#include "game/bosses/CParamBlockAICarDropoff.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Records name the archetype by this id; 0 in its place means no archetype.
constexpr uint64_t kLocalTypeId = 0x7701;

// Puts one prop archetype in the registry, so that a record can name it and a test can compare a
// seat's archetype with its address.
class CarDropoff : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        mLocalType.SetName("LocalType");
        Qorv::UidRegistry::Register(kLocalTypeId, &mLocalType);
    }
    // Reads the block and then runs the link step, where the seats are checked, so the counts a
    // test sees are the corrected ones. A failed read skips linking and returns null. T must match
    // the class name in the record.
    template <class T>
    T* Read(SObjectRecord& record)
    {
        auto* block = QorvTest::ReadObjectRecordAs<T>(record);
        if (block)
            QorvTest::LinkAndInitPlacedObjects();
        return block;
    }

    // Tests compare addresses only, so the archetype needs no content beyond its name.
    CPropArchetype mLocalType;
};

// The immediate block lets up to four out; without an archetype nobody.
TEST_F(CarDropoff, TheImmediateBlockClampsItsSeatsAndNeedsAnArchetype)
{
    struct SCase
    {
        uint64_t archetype;
        // The count as written in the record; the next field is what must remain after linking.
        int32_t number;
        int32_t seats;
    };
    // 2 is kept, 9 is cut to the four seats, -1 is raised to 0, and 3 without an archetype becomes
    // 0.
    const SCase cases[] = {{kLocalTypeId, 2, 2}, {kLocalTypeId, 9, 4}, {kLocalTypeId, -1, 0}, {0, 3, 0}};
    // Each case reads a new object, so each record takes an id of its own.
    uint64_t id = 0x7710;
    for (const SCase& c : cases)
    {
        SObjectRecord record{id++, "CParamBloAICarDropoffImmediate", "Drop", {}};
        // The offsets belong to the base class's list and the count to the derived one. Passenger
        // 1 lands at index 1, as the driver has seat 0.
        record.List("CParamBlockAICarDropoff", PropertyListBuilder().Vector("Passenger 1", 2.0f, 0.0f, 1.0f))
            .List("CParamBloAICarDropoffImmediate",
                  PropertyListBuilder().Instance("Dropoff Archetype", c.archetype).Int("Number To Dropoff", c.number));
        auto* block = Read<CParamBloAICarDropoffImmediate>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.seats, block->miNumberToDropoff) << c.number;
        EXPECT_EQ(Qorv::Vector3(2.0f, 0.0f, 1.0f), block->maSeatOffsets[1]);
        // With a count of 2, seats 0 and 1 give the archetype and seats 2 and 3 give null.
        for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
            EXPECT_EQ(seat < c.seats ? &mLocalType : nullptr, block->GetSeatArchetype(seat)) << seat;
    }
}

// A seat of the interval block lets nobody out without an archetype, or
// with more than one to let out and no interval between them.
TEST_F(CarDropoff, TheIntervalBlockDropsSeatsWithoutArchetypeOrSpacing)
{
    SObjectRecord record{0x7720, "CParamBloAICarDropoffInterval", "Troops", {}};
    record.List("CParamBloAICarDropoffInterval", PropertyListBuilder()
                                                     .Instance("Driver Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Driver", 2)
                                                     .Instance("Passenger 1 Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Pass 1", 2)
                                                     .Float("Pass 1 Drop off Interval", 1.5f)
                                                     .Instance("Passenger 2 Archetype", 0)
                                                     .Int("Number To Dropoff Pass 2", 1)
                                                     .Instance("Passenger 3 Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Pass 3", 1));
    auto* block = Read<CParamBloAICarDropoffInterval>(record);
    ASSERT_NE(nullptr, block);
    // The driver has two to let out but no interval, so 0. Passenger 1 has two and 1.5 s between
    // them, so 2. Passenger 2 has no archetype, so 0. Passenger 3 lets out a single one, which
    // needs no interval, so 1.
    const int32_t counts[] = {0, 2, 0, 1};
    for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
    {
        EXPECT_EQ(counts[seat], block->maSeats[seat].miCount) << seat;
        // A dropped seat also hides its archetype: the driver's was named in the record, yet null
        // comes back.
        EXPECT_EQ(counts[seat] ? &mLocalType : nullptr, block->GetSeatArchetype(seat)) << seat;
    }
    // The record does not set this, so it is the block's default.
    EXPECT_TRUE(block->SendsAway());
}

// "Dropoff position" is staged class-wide: a block that leaves it out takes
// the locator read last, but never one of a level already gone.
TEST_F(CarDropoff, TheDropoffPositionIsInheritedWithinALevelOnly)
{
    using Block = CParamBlockBehavior_CarDropoff;
    // Three axis rows, then the position: the last row is the (5, 0, 7) expected below.
    const float at[4][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {5, 0, 7}};
    SObjectRecord spot{0x7730, "CLocator", "DropSpot", {}};
    spot.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", at));
    auto* locator = QorvTest::ReadObjectRecordAs<CGameObject>(spot);
    ASSERT_NE(nullptr, locator);
    SObjectRecord named{0x7731, "CParamBlockBehavior_CarDropoff", "VanDrop", {}};
    named.List("CParamBlockBehavior_CarDropoff", PropertyListBuilder().Instance("Dropoff position", 0x7730));
    // Has no property list at all, so its position can only come from the staged locator.
    SObjectRecord bare{0x7732, "CParamBlockBehavior_CarDropoff", "VanDrop2", {}};
    auto* first = QorvTest::ReadObjectRecordAs<Block>(named);
    auto* second = QorvTest::ReadObjectRecordAs<Block>(bare);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Linked once after both reads. The fixture's Read would link after the first block, so it is
    // not used here.
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 7.0f), first->mDropoffPos);
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 7.0f), second->mDropoffPos) << "inherited";

    // The level goes: blocks first, then the locator.
    CGameObject::DestroyObject(first);
    CGameObject::DestroyObject(second);
    CGameObject::PurgeDeadObjects();
    CGameObject::DestroyObject(locator);
    CGameObject::PurgeDeadObjects();
    // Leaves the position out as the second block did. Had the old locator stayed staged, this
    // block would take it up after its destruction.
    SObjectRecord later{0x7733, "CParamBlockBehavior_CarDropoff", "NextLevelDrop", {}};
    auto* third = QorvTest::ReadObjectRecordAs<Block>(later);
    ASSERT_NE(nullptr, third);
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), third->mDropoffPos) << "nothing left to inherit";
    // The zero position alone would not prove that the staged pointer was cleared, so the pointer
    // is checked as well.
    EXPECT_EQ(nullptr, Block::spStagedDropoffLocator);
}

} // namespace
