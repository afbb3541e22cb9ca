/*
 * Encodes object records, reads them through the property object factory and checks the placed
 * objects that result: found by name and id, each with its own placement, enabled or destroyed
 * once the init walk has run. Two probe classes register under class names of their own, so
 * records can make them like any other class. The fixture brings up property types, registries and
 * the list table before each test and takes them down after the object model.
 */
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// A placed locatable that reads its placement in its init, as subclasses do.
class CPlacementProbe : public CPlacedLocatable
{
public:
    static void* CreateOb() { return CreateObOf<CPlacementProbe>(); }
    static bool StaticPostStuff(void* object) { return StaticPostStuffOf<CPlacementProbe>(object); }

    // Starts at -1 on each axis, a value no test places a probe at, so an init that never stored a
    // translation cannot pass for one placed at the origin.
    Qorv::Vector3 mInitTranslation{-1.0f, -1.0f, -1.0f};

protected:
    uint32_t _onInit() override
    {
        // The base init comes first and its non-zero result is handed on as a failure, leaving
        // mInitTranslation at -1.
        const uint32_t result = CPlacedLocatable::_onInit();
        if (result != 0)
            return result;
        // Scale and rotation are only here because the breakdown hands back all three parts.
        Qorv::Vector3 scale;
        Qorv::Quat rotation;
        StuffedMatrixBreakdown(mInitTranslation, scale, rotation);
        return 0;
    }
};

// Records name the class by this string, which differs from the C++ name; the two function
// pointers are what the factory is given to make and finish the object.
Qorv::PropertyObjectFactory::ClassInfo CPlacementProbe_ClassInfo("CTestPlacementProbe", &CPlacementProbe::CreateOb,
                                                                 &CPlacementProbe::StaticPostStuff);

// A placed object whose init fails, as a locator that loses its chance roll.
class CFailingInitProbe : public CPlacedLocatable
{
public:
    static void* CreateOb() { return CreateObOf<CFailingInitProbe>(); }
    static bool StaticPostStuff(void* object) { return StaticPostStuffOf<CFailingInitProbe>(object); }

protected:
    // Non-zero means failure, so the init walk destroys the object. The base init is not called.
    uint32_t _onInit() override { return 1; }
};

Qorv::PropertyObjectFactory::ClassInfo CFailingInitProbe_ClassInfo("CTestFailingInitProbe",
                                                                   &CFailingInitProbe::CreateOb,
                                                                   &CFailingInitProbe::StaticPostStuff);

// Three identity rows and then the translation: placement(1, 2, 3) ends in the row {1, 2, 3}, with
// no turn and a scale of 1.
PropertyListBuilder placement(float x, float y, float z)
{
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}};
    return PropertyListBuilder().Matrix("Matrix", rows);
}

class ObjectStreamTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        QorvTest::ObjectModelTest::SetUp();
        // Property types and lists are registered before BuildPropertyListTable, which comes last
        // because it builds on what is registered by then.
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::PropertyListRegistrar::Init();
        ASSERT_TRUE(Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken));
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        // The object model goes down while the registries still exist, since objects are
        // registered there by id. The rest follows in the reverse order of SetUp.
        QorvTest::ObjectModelTest::TearDown();
        Qorv::PropertyObjectFactory::FreePropertyListTable();
        Qorv::InitStructRegistry::Shutdown();
        Qorv::UidListManager::Shutdown();
        Qorv::UidRegistry::Shutdown();
    }

    static bool Read(const SObjectRecord& record) { return QorvTest::ReadObjectRecord(record); }
};

TEST_F(ObjectStreamTest, LocatorMadeByClassNameIsFilledNamedRegisteredAndPlaced)
{
    // The id needs more than 32 bits, so a lookup that kept only the low half, 0x34, would not
    // match it.
    SObjectRecord record{0x1200000034ull, "CLocator", "Gate Marker", {}};
    // A stored 2 must count as true: this locator is expected to be enabled below, and the one
    // stored with 0 is not.
    record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 2));
    record.List("CPlacedLocatable", placement(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(Read(record));
    ASSERT_TRUE(Read(SObjectRecord{0x77, "CLocator", "Quiet Marker", {}}.List(
        "CNamedObject", PropertyListBuilder().Bool("Start Enabled", 0))));

    auto* gate = static_cast<CNamedObject*>(CObjectRegistry::spCurrentManager->GetObjectByName("Gate Marker"));
    ASSERT_NE(nullptr, gate);
    // The registry gives a CNamedObject, so the class is checked through GetAs before the result
    // is used as a locator.
    auto* locator = static_cast<CLocator*>(gate->GetAs(&CLocator::s_ClassInfo));
    ASSERT_NE(nullptr, locator);
    EXPECT_EQ(static_cast<void*>(locator), Qorv::UidRegistry::Lookup(0x1200000034ull));
    EXPECT_EQ(0x1200000034ull, locator->GetUniqueID());
    Qorv::Vector3 pos;
    locator->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), pos);
    // The placed list keeps the order in which the records were read.
    EXPECT_EQ((std::vector<std::string>{"Gate Marker", "Quiet Marker"}), QorvTest::Names(CGameObject::GetPlacedList()));

    // Enabling is held back during the link and init walks; MaintainDefferedLists then works off
    // what was deferred, so the enabled state is checked only after it.
    CGameObject::LockEnableDisable(true);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(locator->IsEnabled());
    auto* quiet = CObjectRegistry::spCurrentManager->GetObjectByName("Quiet Marker");
    ASSERT_NE(nullptr, quiet);
    EXPECT_FALSE(quiet->IsEnabled());
}

TEST_F(ObjectStreamTest, EachPlacedLocatableSeesItsOwnPlacementInItsInit)
{
    std::vector<CPlacementProbe*> probes;
    // All 20 records are read before the first init. A placement kept in one shared value would by
    // then be the last one, x = 19, for every probe.
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "Probe" + std::to_string(i);
        SObjectRecord record{static_cast<uint64_t>(100 + i), "CTestPlacementProbe", name, {}};
        record.List("CPlacedLocatable", placement(static_cast<float>(i), 0.0f, 0.0f));
        ASSERT_TRUE(Read(record));
        auto* named = CObjectRegistry::spCurrentManager->GetObjectByName(name.c_str());
        ASSERT_NE(nullptr, named);
        probes.push_back(static_cast<CPlacementProbe*>(named));
    }
    CGameObject::InitAllPlacedObjects();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Qorv::Vector3(static_cast<float>(i), 0.0f, 0.0f), probes[i]->mInitTranslation) << i;

    // A probe made at run time starts at the identity.
    CPlacementProbe runTime;
    // Init is called directly here because no record made this probe and no walk is run for it.
    ASSERT_EQ(0u, runTime.Init());
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), runTime.mInitTranslation);
}

TEST_F(ObjectStreamTest, BareGameObjectsArePlaceable)
{
    // An empty set of lists is enough: the object is placed and takes its id from the record
    // alone.
    ASSERT_TRUE(Read(SObjectRecord{5, "CGameObject", "Bare", {}}));
    ASSERT_EQ(1u, CGameObject::GetPlacedList()->GetCount());
    EXPECT_EQ(5u, CGameObject::GetPlacedList()->GetHead()->data->GetUniqueID());
}

} // namespace

// An object destroyed because its init failed leaves nothing under its id.
TEST_F(ObjectStreamTest, AnObjectThatFailsItsInitLeavesNothingUnderItsId)
{
    SObjectRecord record{0x4400000001ull, "CTestFailingInitProbe", "Unlucky", {}};
    record.List("CPlacedLocatable", placement(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Read(record));
    // The object must be found before the walk, or the null afterwards would prove nothing about
    // the failed init.
    ASSERT_NE(nullptr, Qorv::UidRegistry::Lookup(0x4400000001ull));
    CGameObject::InitAllPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x4400000001ull));
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("Unlucky"));
}
