#include "engine/2d/SpriteRenderer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteDefinition.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::Sprite;

TEST(SpriteRendererTest, DrawsItsSpritesInOrderAtTheirAlignedCornersWithTheirFrames)
{
    std::vector<uint32_t> fifo(1024);
    Gx::Init(fifo.data(), 4096);
    QorvTest::RecordingGxBackend gpu;
    Gx::TexObj texture;
    const uint8_t pixel[4] = {255, 255, 255, 255};
    Gx::InitTexObj(texture, pixel, 1, 1);
    const Qorv::SpriteDefinition definitions[2] = {{&texture, 0.0f, 0.0f, 0.5f, 1.0f}, {nullptr, 0, 0, 0, 0}};
    Qorv::SpriteBank bank;
    bank.SetDefinitions(definitions, 2);
    EXPECT_EQ(nullptr, bank.GetSpriteDefinition(2));

    Sprite centred, plain, removed;
    bank.SetSpriteFromDef(&centred, bank.GetSpriteDefinition(0));
    centred.SetAlignment(Sprite::kAlignCentreX, Sprite::kAlignBottom);
    centred.SetPosition(100.0f, 50.0f);
    centred.SetWidth(20.0f);
    centred.SetHeight(10.0f);
    centred.SetColor(Qorv::Color(1, 2, 3, 4));
    plain.SetPosition(5.0f, 6.0f);
    plain.SetWidth(1.0f);
    plain.SetHeight(1.0f);

    Qorv::SpriteRenderer renderer("Test", 3, false);
    EXPECT_TRUE(renderer.AddSprite(&removed));
    EXPECT_TRUE(renderer.AddSprite(&centred));
    EXPECT_TRUE(renderer.AddSprite(&plain));
    EXPECT_FALSE(renderer.AddSprite(&plain));
    renderer.RemoveSprite(&removed);
    renderer.RenderSprites(false, nullptr);
    Gx::Flush();

    const std::vector<Gx::Command> quads = gpu.Of(Gx::kCmdDrawQuad);
    const std::vector<Gx::Command> textures = gpu.Of(Gx::kCmdSetTexture);
    ASSERT_EQ(2u, quads.size());
    EXPECT_FLOAT_EQ(90.0f, quads[0].maVertices[0].mfX); // centred on x 100
    EXPECT_FLOAT_EQ(40.0f, quads[0].maVertices[0].mfY); // bottom on y 50
    EXPECT_FLOAT_EQ(0.5f, quads[0].maVertices[2].mfU);
    EXPECT_EQ(4, quads[0].maVertices[0].mauColor[3]);
    EXPECT_FLOAT_EQ(5.0f, quads[1].maVertices[0].mfX);
    EXPECT_EQ(&texture, textures.at(1).mpTexture); // after the untextured reset of the orthographic set-up
    EXPECT_EQ(nullptr, textures.back().mpTexture);
    Gx::Shutdown();
}

// A raster's texture object is in a hardware layout that only a texture unit
// decodes; handing it to the plain-texture path would read it as RGBA rows.
TEST(SpriteRendererTest, AHardwareLayoutTextureIsDrawnThroughATextureUnit)
{
    std::vector<uint32_t> fifo(1024);
    Gx::Init(fifo.data(), 4096);
    QorvTest::RecordingGxBackend gpu;
    std::vector<uint8_t> image(8 * 8 * 2, 0xAB);
    Gx::TexObj tiled;
    Gx::InitTexObj(tiled, image.data(), 8, 8, Gx::kTfRGB565, Gx::kClamp, Gx::kClamp, false,
                   static_cast<uint32_t>(image.size()));
    const Qorv::SpriteDefinition definition = {&tiled, 0.0f, 0.0f, 1.0f, 1.0f};
    Sprite sprite;
    sprite.SetDefinition(&definition);
    sprite.SetWidth(8.0f);
    sprite.SetHeight(8.0f);
    Qorv::SpriteRenderer renderer("Test", 1, false);
    ASSERT_TRUE(renderer.AddSprite(&sprite));
    renderer.RenderSprites(false, nullptr);
    Gx::Flush();

    Gx::ECommand lastTextureCommand = Gx::kCmdSetTexture;
    bool drawn = false;
    for (const Gx::Command& command : gpu.mCommands)
    {
        if (command.meKind == Gx::kCmdSetTexture || command.meKind == Gx::kCmdLoadTexObj)
            lastTextureCommand = command.meKind;
        EXPECT_FALSE(command.meKind == Gx::kCmdSetTexture && command.mpTexture == &tiled);
        if (command.meKind == Gx::kCmdDrawQuad)
        {
            drawn = true;
            EXPECT_EQ(Gx::kCmdLoadTexObj, lastTextureCommand);
        }
    }
    EXPECT_TRUE(drawn);
    Gx::Shutdown();
}

TEST(SpriteRendererTest, TheTargetRasterIsHeldUntilReplacedOrTheRendererGoes)
{
    Qorv::Raster* target = Qorv::Raster::Create();
    ASSERT_NE(nullptr, target);
    {
        Qorv::SpriteRenderer renderer("Test", 1, false);
        renderer.SetRenderTargetColorRaster(target);
        target->RemoveRef(); // the renderer's is the only reference
        renderer.SetRenderTargetColorRaster(target);
        ASSERT_EQ(target, renderer.GetRenderTargetColorRaster());
        EXPECT_EQ(1, target->GetRefCount());
        target->AddRef();
        renderer.SetRenderTargetColorRaster(nullptr);
        EXPECT_EQ(1, target->GetRefCount());
        renderer.SetRenderTargetColorRaster(target);
    }
    EXPECT_EQ(1, target->GetRefCount());
    target->RemoveRef();
}
