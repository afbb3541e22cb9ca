// Texture selectors over real textures whose rasters carry the names the
// selection rules read.
#include "framework/visual/CTextureSelector.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/core/math/Random.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qorv;

namespace {

using VariantData = QorvTest::VariantShaderData;

// Builds small models in memory and checks which texture variant the selector gives each mesh
// instance. Set and Data wrap named rasters in shader data, Level turns such data into a render
// object, Object stacks levels into a model, and Selected reads the chosen index back. The
// fixture's three lists hold all models, shader data and rasters made here, and TearDown releases
// them in that order, users before what they use, so tests free nothing themselves.
class TextureSelectorTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (GfxObject* object : mObjects)
            delete object;
        // Shader data and rasters are reference counted, so the fixture gives up its own reference
        // instead of deleting them.
        for (ShaderData* data : mData)
            data->RemoveRef();
        for (Raster* raster : mRasters)
            raster->RemoveRef();
    }

    Raster* NamedRaster(const std::string& name)
    {
        Raster* raster = Raster::Create();
        raster->SetName(name.c_str());
        mRasters.push_back(raster);
        return raster;
    }
    // A set of variants named prefix0, prefix1, ...; the last may be a zombie.
    VariantData* Set(const std::string& prefix, unsigned int count, bool zombie = false)
    {
        std::vector<Raster*> rasters;
        // The zombie flag acts on index 3 alone: four coats become coat0, coat1, coat2 and
        // coat_zombie. With fewer than four variants it has no effect.
        for (unsigned int i = 0; i < count; ++i)
            rasters.push_back(NamedRaster(zombie && i == 3 ? prefix + "_zombie" : prefix + std::to_string(i)));
        return Data(rasters);
    }
    VariantData* Data(const std::vector<Raster*>& rasters)
    {
        mData.push_back(new VariantData(rasters));
        return static_cast<VariantData*>(mData.back());
    }
    // One instance per entry; the data are assumed distinct.
    static RenderObject* Level(const std::vector<ShaderData*>& data)
    {
        auto* object = new RenderObject();
        object->AllocateMeshes(static_cast<unsigned int>(data.size()));
        bool several = false;
        for (size_t i = 0; i < data.size(); ++i)
        {
            object->GetMeshInstance(static_cast<unsigned int>(i))->SetShaderData(data[i]);
            several |= data[i]->GetNumTextureSelections() > 1;
        }
        // The number of entries is stored as the number of unique data, which holds only if the
        // caller passes no data twice within a level.
        object->SetNumUniqueShaderData(static_cast<uint16_t>(data.size()));
        // Set when at least one instance has more than one variant. A level made of single
        // textures goes without the bit.
        if (several)
            object->SetStateBits(RenderObject::kStateSeveralSelections);
        return object;
    }
    GfxObject* Object(const std::vector<std::vector<ShaderData*>>& levels)
    {
        auto* gfx = new GfxObject();
        mObjects.push_back(gfx);
        gfx->SetNumLods(static_cast<unsigned int>(levels.size()));
        for (unsigned int lod = 0; lod < levels.size(); ++lod)
            gfx->SetObjectForLod(lod, Level(levels[lod]));
        return gfx;
    }
    static unsigned int Selected(GfxObject* gfx, unsigned int lod, unsigned int instance)
    {
        return gfx->mapLods[lod]->GetMeshInstance(instance)->GetSelectedTexture();
    }

    std::vector<GfxObject*> mObjects;
    std::vector<ShaderData*> mData;
    std::vector<Raster*> mRasters;
};

TEST_F(TextureSelectorTest, FixedSelectionsAndRandomOnesThatNeverPickTheLastVariant)
{
    // A selection that names a usable variant is taken as it is, and the result is its index, or
    // 0xFF when it is the last usable one. A selection past the end is drawn at random. A zombie
    // in fourth place is not counted, so four variants then behave like three: 2 gives 0xFF and 3
    // goes random.
    const struct
    {
        const char* name;
        unsigned int variants;
        bool zombie;
        unsigned char selection;
        unsigned int index; // 99: random
        uint8_t result;
    } cases[] = {
        {"first of three", 3, false, 0, 0, 0},
        {"last of three", 3, false, 2, 2, 0xFF},
        {"beyond three", 3, false, 7, 99, 0},
        {"zombie fourth: last of three", 4, true, 2, 2, 0xFF},
        {"zombie fourth never chosen", 4, true, 3, 99, 0},
        {"plain fourth", 4, false, 3, 3, 0xFF},
    };
    // Random cases run 16 times, because a single draw could avoid a forbidden index by luck;
    // fixed cases need one run.
    for (const auto& c : cases)
        for (int attempt = 0; attempt < (c.index == 99 ? 16 : 1); ++attempt)
        {
            VariantData* single = Set("plain", 1);
            GfxObject* gfx = Object({{Set("coat", c.variants, c.zombie), single}});
            const uint8_t result = CTextureSelector(gfx, c.selection).SetTextureSelection(c.selection);
            const unsigned int index = Selected(gfx, 0, 0);
            if (c.index == 99)
            {
                // With three usable variants the draw is between 0 and 1: it leaves out the last
                // usable one, index 2, as well as a zombie at 3. The result then reports the index
                // drawn.
                EXPECT_LT(index, 2u) << c.name;
                EXPECT_EQ(result, index) << c.name;
            }
            else
            {
                EXPECT_EQ(index, c.index) << c.name;
                EXPECT_EQ(result, c.result) << c.name;
            }
            EXPECT_EQ(Selected(gfx, 0, 1), 0u) << c.name << ": a single texture stays at 0";
        }

    EXPECT_EQ(CTextureSelector(Object({{Set("a", 1), Set("b", 1)}})).SetTextureSelection(5), 0xFF)
        << "only single variants";
    EXPECT_EQ(CTextureSelector(Object({{}})).SetTextureSelection(5), 0) << "no sets";
}

TEST_F(TextureSelectorTest, LaterLevelsFollowLevelZeroByBaseRasterAndTheLargestSetDecidesTheResult)
{
    // The coat has to be made first, because coatRasters below takes the first three entries of
    // mRasters.
    VariantData* coat = Set("coat", 3);
    VariantData* hat = Set("hat", 2);
    // Level 1 draws the coat with its own data over the same rasters, and a
    // belt with no partner on level 0.
    std::vector<Raster*> coatRasters(mRasters.begin(), mRasters.begin() + 3);
    VariantData* farCoat = Data(coatRasters);
    VariantData* belt = Set("belt", 2);
    // The coat comes second on both levels, so neither the deciding set nor the partner on level 1
    // can be found by simply taking the first instance.
    GfxObject* gfx = Object({{hat, coat}, {belt, farCoat}});

    CTextureSelector selector(gfx, 1);
    // Index 1 is the last of the two hats, but the coat with its three variants decides, so 1
    // comes back and not 0xFF.
    EXPECT_EQ(selector.SetTextureSelection(1), 1) << "index 1 of the three-set is not its last";
    EXPECT_EQ(Selected(gfx, 0, 0), 1u);
    EXPECT_EQ(Selected(gfx, 0, 1), 1u);
    EXPECT_EQ(Selected(gfx, 1, 1), 1u) << "follows the coat";
    EXPECT_EQ(Selected(gfx, 1, 0), 0u) << "no partner: its count, which has no texture, falls back to 0";
    EXPECT_EQ(selector.SetTextureSelection(2), 0xFF) << "the coat's last; the hat goes random";
    EXPECT_EQ(Selected(gfx, 1, 1), 2u);
    // Two hats have no index 2, so theirs is drawn at random. The draw leaves out the last
    // variant, so 0 is the one possible outcome and can be checked exactly.
    EXPECT_EQ(Selected(gfx, 0, 0), 0u);
}

TEST_F(TextureSelectorTest, NameMatchMovesOnlyMatchingSetsAndCopiesCarryTheChoice)
{
    // The zombie is the skin's index 3, and no shirt name contains the word. Both levels share the
    // same skin data.
    VariantData* skin = Set("skin", 4, true);
    VariantData* shirt = Set("shirt", 3);
    GfxObject* gfx = Object({{skin, shirt}, {skin}});
    CTextureSelector::SetTextureSelection(gfx, 1);
    ASSERT_EQ(Selected(gfx, 0, 0), 1u);
    ASSERT_EQ(Selected(gfx, 0, 1), 1u);

    // Made without a selection, this selector has to start from the variants the model shows now,
    // or the shirt would lose its index 1.
    CTextureSelector current(gfx);
    current.SetTextureSelection("zombie");
    EXPECT_EQ(Selected(gfx, 0, 0), 3u);
    EXPECT_EQ(Selected(gfx, 1, 0), 3u);
    EXPECT_EQ(Selected(gfx, 0, 1), 1u) << "unmatched sets keep their variant";

    // The model swapped in shares the shader data.
    GfxObject* swapped = Object({{shirt, skin}});
    // The swapped model lists shirt and skin in the opposite order, so the choices must follow the
    // shader data and not the instance's position: the shirt keeps 1 and the skin keeps 3.
    current.UseNewGfxObject(swapped);
    EXPECT_EQ(Selected(swapped, 0, 0), 1u);
    EXPECT_EQ(Selected(swapped, 0, 1), 3u);

    GfxObject* plain = Object({{Set("rock", 1)}});
    CTextureSelector(plain).SetTextureSelection("zombie");
    EXPECT_EQ(Selected(plain, 0, 0), 0u) << "no alternative sets: nothing happens";
}

} // namespace
