// Feeds arbitrary text to a sprite bank's metrics reader, then looks up,
// sprites and destroys what it built.
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <string>

namespace QorvFuzz {

bool SpriteMetrics(const uint8_t* data, size_t size)
{
    // The input has no terminator, so it is copied into a string that adds one. Text after a zero
    // byte is not seen by a reader of c_str().
    const std::string text(reinterpret_cast<const char*>(data), size);
    Qorv::SpriteBank bank;
    if (!bank.Create(text.c_str(), nullptr, 0))
        return false;
    Qorv::Sprite sprite;
    for (int i = 0; i < bank.GetNumSpriteDefinitions(); ++i)
    {
        const Qorv::SpriteDefinition* d = bank.GetDefinitionAt(i);
        bank.InitSprite(static_cast<unsigned>(d->miId), &sprite);
    }
    // 32 is the space: the font seed defines it, while the sheet seed has only the ids 0, 1, 5 and
    // 6 and so asks for a missing one.
    bank.InitSprite(32, &sprite);
    // The sprite outlives the bank's contents, so its texture is dropped before Destroy.
    sprite.SetTexture(nullptr);
    bank.Destroy();
    return true;
}

std::vector<SSeed> SpriteMetricsSeeds()
{
    Qorv::Tools::MetricsWriter font("FNT", 1);
    font.Glyph(' ', 0, 0, 6, 16, 4).Glyph('A', 6, 0, 10, 16, 4).Glyph(0x3042, 16, 0, 16, 16, 2);
    Qorv::Tools::MetricsWriter sheet;
    sheet.Image(0, 0, 0, 64, 48).Image(1, 0, 48, 8, 8).Add({5, 's', 8, 48, 15, 55, 0, 0}).Line("6 s 16 48 23 55");
    return {{"font.met", TextBytes(font.Text())}, {"sheet.met", TextBytes(sheet.Text())}};
}

} // namespace QorvFuzz
