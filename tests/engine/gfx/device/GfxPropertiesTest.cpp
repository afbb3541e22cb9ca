/*
 * Checks colour and texture properties as they are read from an encoded block, parsed from text,
 * printed and cloned. The first case calls GfxProperties::Init, builds a list whose properties
 * carry byte offsets into a struct, and reads into that struct a block encoded by the tools'
 * builder, so writer and reader must agree on the layout. The other cases use properties that
 * store their own value and therefore pass null as the object. Reference counts show when a
 * texture property holds its texture.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/texture/TextureProperty.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"

using namespace Qorv;

namespace {

// Target of the read: the properties find these fields by offset. The colour starts at a value
// that differs from the encoded one, so a read that wrote nothing would be noticed.
struct SLook
{
    Color mColor = Color(1, 2, 3, 4);
    Texture* mpTexture = nullptr;
};

TEST(GfxPropertiesTest, ColourItemsReadIntoTheirFieldAndTextureItemsKeepTheirIndex)
{
    GfxProperties::Init();
    PropertyList list;
    Property* color = PropertyFactory::CreateProperty(ColorProperty::kTypeId, false);
    color->SetName("Disabled Color");
    color->SetOffset(offsetof(SLook, mColor));
    list.AddProperty(color);
    auto* texture = static_cast<TextureProperty*>(PropertyFactory::CreateProperty(TextureProperty::kTypeId, false));
    texture->SetName("Texture");
    texture->SetOffset(offsetof(SLook, mpTexture));
    list.AddProperty(texture);

    Qorv::Tools::PropertyListBuilder builder;
    // The list has no property called "Other", so the reader has to step over that item; the
    // position check at the end shows that its bytes were consumed too.
    builder.Color("Disabled Color", 10, 20, 30, 255).Texture("Texture", 3).Color("Other", 1, 2, 3, 4);
    Qorv::Tools::DiscBytes bytes;
    builder.Encode(bytes);
    std::vector<uint8_t> block = bytes.Bytes();
    MemSerialData data;
    data.Open(block.data(), static_cast<unsigned int>(block.size()), nullptr);

    SLook look;
    ASSERT_TRUE(PropertyListSerialize::Read(&look, &list, &data));
    EXPECT_EQ(Color(10, 20, 30, 255), look.mColor);
    EXPECT_EQ(3u, texture->GetTextureIndex(&look));
    EXPECT_EQ(nullptr, look.mpTexture); // the record's reader resolves the index
    EXPECT_EQ(data.GetPosition(), block.size());
}

TEST(GfxPropertiesTest, ColourTextFormsParseExactlyFourNumbersAndCutToTheBuffer)
{
    ColorPropertyLocalStorage color;
    EXPECT_EQ(Color(0, 0, 0, 255), *color.GetValue(nullptr));
    // Three numbers are refused as a whole, and the default colour stays untouched.
    EXPECT_FALSE(color.FromString(nullptr, "10 20 30"));
    EXPECT_EQ(Color(0, 0, 0, 255), *color.GetValue(nullptr));
    // Each number keeps its low eight bits: 300 - 256 = 44.
    EXPECT_TRUE(color.FromString(nullptr, "10 20 30 300"));
    EXPECT_EQ(Color(10, 20, 30, 44), *color.GetValue(nullptr));

    color.SetValue(nullptr, Color(255, 255, 255, 255));
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_FALSE(color.ToString(nullptr, small, sizeof(small)));
    // The full text has 15 characters, but a 16-byte buffer receives 14 and the terminator. The
    // last digit is lost and the call still returns true. The fill with x would expose a missing
    // terminator.
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_TRUE(color.ToString(nullptr, buffer, sizeof(buffer)));
    EXPECT_STREQ("255 255 255 25", buffer);
}

TEST(GfxPropertiesTest, ColourInitStringsSetTheDefaultOrFailAndKeepIt)
{
    // The rows run in order on one descriptor, so a refused text must leave the default of the row
    // before it. That is why the second and third rows repeat the first row's colour. In the
    // fourth, 260 wraps to 4.
    const struct
    {
        const char* text;
        bool accepted;
        Color expected;
    } cases[] = {
        {"RGBA(255, 128, 0, 255)", true, Color(255, 128, 0, 255)},
        {"COLOR(1, 2, 3)", false, Color(255, 128, 0, 255)},
        {"rgba(1, 2, 3, 4)", false, Color(255, 128, 0, 255)},
        {"COLOR(1, 2, 3, 260)", true, Color(1, 2, 3, 4)},
        {"", true, Color(0, 0, 0, 0)},
    };
    ColorPropertyDescriptor descriptor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.accepted, descriptor.ProcessInitString(c.text));
        EXPECT_EQ(c.expected, *descriptor.GetDefaultValue());
    }
    descriptor.SetName("Tint");
    ColorPropertyLocalStorage* property = static_cast<ColorPropertyLocalStorage*>(descriptor.CreateProperty(true));
    EXPECT_EQ(Color(0, 0, 0, 0), *property->GetValue(nullptr));
    EXPECT_STREQ("Tint", property->GetName());
    PropertyFactory::DestroyProperty(property);
    TexturePropertyDescriptor textures;
    EXPECT_FALSE(textures.ProcessInitString("TEXTURE"));
}

TEST(GfxPropertiesTest, TexturePropertiesReferenceTheNewTextureBeforeReleasingTheOld)
{
    Texture* texture = Texture::Create();
    {
        // The scope ends the property before the last count is checked: its destructor must give
        // back its reference, leaving the one from Create.
        TexturePropertyLocalStorage property;
        property.SetValue(nullptr, texture);
        EXPECT_EQ(2, texture->GetRefCount());
        property.SetValue(nullptr, texture); // the same texture again stays alive
        EXPECT_EQ(2, texture->GetRefCount());
        // The clone takes a reference of its own: one from Create, one from the property and one
        // here make 3.
        Property* clone = property.Clone();
        EXPECT_EQ(3, texture->GetRefCount());
        EXPECT_TRUE(property.Equals(nullptr, nullptr, clone));
        PropertyFactory::DestroyProperty(clone);
        EXPECT_FALSE(property.FromString(nullptr, "x"));
    }
    EXPECT_EQ(1, texture->GetRefCount());
    texture->RemoveRef();
}

} // namespace
