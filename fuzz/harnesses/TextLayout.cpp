// Lays out arbitrary UTF-16 (big-endian byte pairs) with markup in a small
// font: the first byte picks the wrap width, justification, alignment and
// shadow; the layout and the measuring both run over the rest.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/Text.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <string>

namespace QorvFuzz {

namespace {

const std::string& fontText()
{
    static const std::string text = Qorv::Tools::MetricsWriter("FUZZFONT", 2)
                                        .Glyph(' ', 0, 0, 6, 16, 4)
                                        .Glyph('A', 6, 0, 10, 16, 4)
                                        .Glyph(0x4E00, 16, 0, 16, 16, 2)
                                        .Glyph(0x3041, 32, 0, 12, 16, 2)
                                        .Glyph(0xF010, 0, 0, 16, 16, 0, 1)
                                        .Text();
    return text;
}

} // namespace

bool TextLayout(const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    const uint8_t control = data[0];
    std::vector<unsigned short> units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<unsigned short>(data[i] << 8 | data[i + 1]));
    units.push_back(0);

    Qorv::SpriteBank font;
    font.Create(fontText().c_str(), nullptr, 0);
    Qorv::Text text;
    text.SetSpriteBank(&font);
    text.SetLineHeight(16.0f);
    text.SetLineWrapWidth(static_cast<float>(control & 0x0F) * 12.0f);
    text.SetJustification(static_cast<Qorv::Text::TextJustification>((control >> 4) & 3));
    text.SetAlignment(static_cast<Qorv::Sprite::SpriteXAlignment>((control >> 4) % 3),
                      static_cast<Qorv::Sprite::SpriteYAlignment>((control >> 6) % 3));
    text.SetDropShadowParams((control & 0x80) != 0, Qorv::Color(0, 0, 0, 255), 1.0f, 1.0f);
    // Half the reservation the string needs, every other run: a longer string is cut.
    const unsigned length = static_cast<unsigned>(units.size());
    text.ReserveBufferLength((control & 1) ? length / 2 + 1 : length);
    text.SetString(units.data());
    text.RecalcVertices();
    float widest = 0.0f;
    Qorv::Text::CalcLineCount(&font, 16.0f, units.data(), length - 1, widest, 40.0f, 1.0f);
    font.Destroy();
    return true;
}

std::vector<SSeed> TextLayoutSeeds()
{
    auto utf16 = [](uint8_t control, const std::u16string& s) {
        std::vector<uint8_t> bytes{control};
        for (char16_t c : s)
        {
            bytes.push_back(static_cast<uint8_t>(c >> 8));
            bytes.push_back(static_cast<uint8_t>(c));
        }
        return bytes;
    };
    return {{"wrapped.txt", utf16(0x13, u"AA A\nA\uF001\u00C8AAA\uF003 A")},
            {"kinsoku.txt", utf16(0x82, u"\u4E00\u4E00\u3041 \u3041\u4E00\uF002\u00FF\uFF00\u4E00\uF004\uF010")}};
}

} // namespace QorvFuzz
