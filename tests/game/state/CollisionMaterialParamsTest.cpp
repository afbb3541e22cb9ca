// Collision-material blocks read from stream records: their labels, how they
// attach to the material they name, what carries over from block to block,
// and the flush that detaches them.
#include "engine/collision/CollisionMaterialManager.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// Each test here starts with two materials, Dirt and Metal, registered in a freshly initialised
// manager. Read turns two property lists into a stream record and returns the block created from
// it, and the tests then ask the manager which block a material holds. The material name and the
// pass-through flag are static members that outlive a single block, so SetUp puts them back before
// the first read; otherwise a block that omits them would pick up values from an earlier test.
class CollisionMaterialParamsTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        CCollisionMaterialParams::sacMaterialName[0] = '\0';
        CQexCollisionMaterialParams::sbProjectilesPassThrough = false;
        ASSERT_TRUE(CollisionMaterialManager::Init(2));
        CollisionMaterialManager::Register("Dirt");
        CollisionMaterialManager::Register("Metal");
        CollisionMaterialManager::PostInit();
    }
    void TearDown() override
    {
        // The manager is shut down last, so the objects and the record support go while the
        // materials that the blocks attach to still exist.
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
        CollisionMaterialManager::Shutdown();
    }
    // The record carries one list per class, base class first. An empty builder still adds its
    // list, so it stands for a block that omits its values. Callers give each block an id of its
    // own.
    static CQexCollisionMaterialParams* Read(uint64_t id, const char* name, const PropertyListBuilder& base,
                                             const PropertyListBuilder& game)
    {
        SObjectRecord record{id, "CQexCollisionMaterialParams", name, {}};
        record.List("CCollisionMaterialParams", base);
        record.List("CQexCollisionMaterialParams", game);
        return QorvTest::ReadObjectRecordAs<CQexCollisionMaterialParams>(record);
    }
};

TEST_F(CollisionMaterialParamsTest, ListsTheirLabelsInOrder)
{
    const std::vector<QorvTest::Label> base = {{"Material Name", kString}, {"Can Receive Shadows", kBool}};
    EXPECT_EQ(base, QorvTest::ListedLabels(CCollisionMaterialParams::sPropertyList));
    // The one flag comes first and the loop appends the eleven instance labels, twelve entries in
    // all. Comparing vectors checks text, type and position, so a label added or moved in the
    // class must be moved here too.
    std::vector<QorvTest::Label> game = {{"Projectiles Pass Through", kBool}};
    for (const char* label :
         {"Zeth- Footstep Sound", "Zeth- Land Sound", "Human- Male Footstep Sound", "Human- Female Footstep Sound",
          "Human- Male Land Sound", "Human- Female Land Sound", "Projectile- Ballistic Small",
          "Projectile- Ballistic Large", "Projectile- Energy", "Car- Breaking", "Car- Skidding"})
        game.emplace_back(label, kInstance);
    EXPECT_EQ(game, QorvTest::ListedLabels(CQexCollisionMaterialParams::sPropertyList));
}

TEST_F(CollisionMaterialParamsTest, BlocksAttachByNameAndOmittedValuesCarryOver)
{
    // The name is written "metal" but the block is found on "Metal": the lookup ignores case.
    CQexCollisionMaterialParams* sheet = Read(
        0x700000001ull, "Sheet", PropertyListBuilder().String("Material Name", "metal").Bool("Can Receive Shadows", 0),
        PropertyListBuilder().Bool("Projectiles Pass Through", 1));
    ASSERT_NE(nullptr, sheet);
    EXPECT_FALSE(sheet->CanReceiveShadows());
    EXPECT_TRUE(sheet->ProjectilesPassThrough());
    EXPECT_EQ(sheet, CollisionMaterialManager::GetMaterial("Metal")->GetParams());

    // Names neither material nor pass-through: both are the previous block's.
    CQexCollisionMaterialParams* plate = Read(0x700000002ull, "Plate", PropertyListBuilder(), PropertyListBuilder());
    ASSERT_NE(nullptr, plate);
    // Shadows do not carry over: Sheet set them to 0, yet Plate, which omits them, reads true.
    EXPECT_TRUE(plate->CanReceiveShadows());
    EXPECT_TRUE(plate->ProjectilesPassThrough());
    EXPECT_EQ(plate, CollisionMaterialManager::GetMaterial("Metal")->GetParams());
    // A material holds one block at a time, so Plate has displaced Sheet and the reverse lookup no
    // longer finds Sheet.
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(sheet));

    // A name no material has attaches nothing, and the block stays.
    CQexCollisionMaterialParams* lava =
        Read(0x700000003ull, "Lava", PropertyListBuilder().String("Material Name", "Lava"),
             PropertyListBuilder().Bool("Projectiles Pass Through", 0));
    ASSERT_NE(nullptr, lava);
    // An explicit 0 replaces the 1 carried over from the earlier blocks.
    EXPECT_FALSE(lava->ProjectilesPassThrough());
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(lava));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterial("Dirt")->GetParams());

    CollisionMaterialManager::Flush();
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(plate));
}

} // namespace
