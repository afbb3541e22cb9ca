#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/texture/TextureProperty.h"
#include "tools/lib/DiscBytes.h"
#include "tools/lib/PropertyListBuilder.h"

using namespace Qorv;

namespace {

struct SLook
{
    uint8_t macColor[4] = {0, 0, 0, 0};
    uint32_t muTexture = 0;
};

TEST(GfxPropertiesTest, ColourAndTextureItemsReadIntoTheirFieldsOrAreConsumed)
{
    GfxProperties::Init();
    PropertyList list;
    Property* color = PropertyFactory::CreateProperty(ColorProperty::kTypeId, false);
    color->SetName("Disabled Color");
    color->SetOffset(offsetof(SLook, macColor));
    list.AddProperty(color);
    Property* texture = PropertyFactory::CreateProperty(TextureProperty::kTypeId, false);
    texture->SetName("Texture");
    texture->SetOffset(offsetof(SLook, muTexture));
    list.AddProperty(texture);

    Qorv::Tools::PropertyListBuilder builder;
    builder.Color("Disabled Color", 10, 20, 30, 255).Texture("Texture", 0x01020304).Color("Other", 1, 2, 3, 4);
    Qorv::Tools::DiscBytes bytes;
    builder.Encode(bytes);
    std::vector<uint8_t> block = bytes.Bytes();
    MemSerialData data;
    data.Open(block.data(), static_cast<unsigned int>(block.size()), nullptr);

    SLook look;
    ASSERT_TRUE(PropertyListSerialize::Read(&look, &list, &data));
    EXPECT_EQ(look.macColor[0], 10);
    EXPECT_EQ(look.macColor[3], 255);
    EXPECT_EQ(look.muTexture, 0x01020304u);
    EXPECT_EQ(data.GetPosition(), block.size());
}

} // namespace
