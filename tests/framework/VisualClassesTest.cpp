/*
 * Encodes object records in memory, reads them back through PropertyObjectFactory and checks the
 * objects that come out. The fixture sets up the property classes, the uid registry and the
 * property list table, which have to stand before a record is read. Its Read helper writes a
 * record to bytes, streams them into the factory and looks the result up in the registry by the
 * record's id, so each record needs an id of its own.
 */
#include "ObjectTestSupport.h"

#include "engine/core/CoreProperties.h"
#include "engine/core/MemSerialData.h"
#include "engine/core/PropertyFactory.h"
#include "engine/core/PropertyListRegistrant.h"
#include "engine/core/PropertyListRegistrar.h"
#include "engine/core/PropertyObjectFactory.h"
#include "engine/core/UidRegistry.h"
#include "engine/gfx/GfxObject.h"
#include "framework/CAnimObjectArchetype.h"
#include "framework/CAssetAttachment.h"
#include "framework/CMeshArchetype.h"
#include "framework/COrientedBox.h"
#include "tools/lib/DiscBytes.h"
#include "tools/lib/StreamWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace QorvTest {

namespace {

using Qorv::PropertyObjectFactory;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

class VisualClassesTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::PropertyListRegistrar::Init();
        // A failed ASSERT here skips the test body, but gtest still calls TearDown, which can thus
        // run on a half-built fixture.
        ASSERT_TRUE(Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken));
        ASSERT_TRUE(PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        PropertyObjectFactory::FreePropertyListTable();
        ObjectModelTest::TearDown();
        // The registry goes last, so it is still up while the base teardown runs.
        Qorv::UidRegistry::Shutdown();
    }
    // The object the record made, or null.
    void* Read(const SObjectRecord& record)
    {
        Qorv::Tools::DiscBytes bytes;
        Qorv::Tools::StreamWriter::EncodeObject(record, bytes);
        Qorv::MemSerialData stream;
        stream.Open(bytes.Bytes().data(), static_cast<unsigned int>(bytes.Size()), nullptr);
        // An EXPECT, since gtest's ASSERT macros need a function returning void; the lookup below
        // runs even after a failed read.
        EXPECT_TRUE(PropertyObjectFactory::ReadObject(stream)) << record.className;
        // Callers cast this pointer to the class they named in the record, and nothing checks that
        // the two agree.
        return Qorv::UidRegistry::Lookup(record.id);
    }
};

TEST_F(VisualClassesTest, PlaceableClassesAndListsAreRegistered)
{
    std::set<std::string> classes;
    for (auto* info = PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
        classes.insert(info->GetName());
    for (const char* name :
         {"CVisualObject", "CMeshArchetype", "CAnimObjectArchetype", "CCutscene", "COrientedBox", "CAssetAttachment"})
        EXPECT_EQ(classes.count(name), 1u) << name;
    EXPECT_EQ(classes.count("CVisualArchetype"), 0u) << "abstract: a list, no class";
    // CVisualArchetype has a property list though no object of it can be made: records of derived
    // classes carry that list beside their own.
    for (const char* name : {"CVisualArchetype", "CMeshArchetype", "CAnimObjectArchetype", "CCutscene", "COrientedBox"})
        EXPECT_NE(PropertyObjectFactory::FindPropertyList(name), nullptr) << name;
}

TEST_F(VisualClassesTest, OrientedBoxRecordIsReadThroughItsMatrix)
{
    // The first three rows are the box's axes at full length and the fourth is its centre. Lengths
    // 2, 4 and 6 halve to the extents 1, 2 and 3.
    const float rows[4][3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {1, 2, 3}};
    SObjectRecord record{0x10, "COrientedBox", "Box", {}};
    record.List("COrientedBox", PropertyListBuilder().Matrix("Matrix", rows));
    COrientedBox* box = static_cast<COrientedBox*>(Read(record));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBox().mCenter, Qorv::Vector3(1, 2, 3));
    EXPECT_EQ(box->GetBox().mHalfExtents, Qorv::Vector3(1, 2, 3));
}

TEST_F(VisualClassesTest, MeshArchetypeRecordFillsItsSettings)
{
    SObjectRecord record{0x11, "CMeshArchetype", "Crate", {}};
    record.List("CVisualArchetype", PropertyListBuilder().Bool("Disable Fade", 1).Float("Cull Distance", 300.0f));
    record.List("CMeshArchetype", PropertyListBuilder()
                                      .Bool("Is a Billboard Object", 1)
                                      .Bool("Fog Enabled", 1)
                                      .Vector("Scale", 2, 3, 4)
                                      .Enum("LOD Scheme", 0)
                                      .Float("LOD1 Start Dist", 75.0f));
    CMeshArchetype* archetype = static_cast<CMeshArchetype*>(Read(record));
    ASSERT_NE(archetype, nullptr);
    EXPECT_EQ(archetype->GetFadeParams().muFlags, FadeObjectParams::kFlagDisableFade);
    EXPECT_EQ(archetype->GetFadeParams().mfCullDistance, 300.0f);
    EXPECT_EQ(archetype->muGfxFlags, Qorv::GfxObject::kFlagBillboard);
    EXPECT_EQ(archetype->muRenderFlags, CMeshArchetype::kRenderFogEnabled);
    EXPECT_EQ(archetype->mScale, Qorv::Vector3(2, 3, 4));
    EXPECT_EQ(archetype->meLODScheme, CMesh::kLODSchemeFixed);
    EXPECT_EQ(archetype->mafLodDistance[1], 75.0f);
    // The record sets only the LOD1 distance, so entry 2 shows the default surviving next to a
    // changed neighbour.
    EXPECT_EQ(archetype->mafLodDistance[2], 2000.0f);

    // This record has no property lists, so its values can only be defaults; a scale still at 2,
    // 3, 4 would betray leftovers from Crate.
    SObjectRecord plain{0x12, "CMeshArchetype", "Plain", {}};
    CMeshArchetype* next = static_cast<CMeshArchetype*>(Read(plain));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetFadeParams().muFlags, 0) << "nothing carried over from the record before";
    EXPECT_EQ(next->mScale, Qorv::Vector3(1, 1, 1));
    EXPECT_EQ(next->muGfxFlags, 0u);
}

TEST_F(VisualClassesTest, AnAssetAttachmentRecordLeavesNoObject)
{
    SObjectRecord record{0x13, "CAssetAttachment", "Extra", {}};
    record.List("CAssetAttachment", PropertyListBuilder());
    // The read itself has to succeed, as Read checks; only the lookup by id comes back null.
    EXPECT_EQ(Read(record), nullptr);
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
}

} // namespace

} // namespace QorvTest
