#pragma once
// The demo disc's "DemoFont", as the disc builder draws it from its glyph
// source, for tests of the texts that find their font by name.
namespace Qorv {
class SpriteBank;
}

namespace QorvTest {

// Mounts the disc at discRoot (the test's disc root is put back when it ends)
// and declares the generic font "DemoFont"; its bank, null when it failed.
const Qorv::SpriteBank* LoadDemoFont(const char* discRoot);
// Every font and sprite bank of the registry goes, as at a full flush.
void UnloadFonts();
// Unloads the fonts when it goes, however the test ends.
struct ScopedFonts
{
    ScopedFonts() = default;
    ScopedFonts(const ScopedFonts&) = delete;
    ScopedFonts& operator=(const ScopedFonts&) = delete;
    ~ScopedFonts() { UnloadFonts(); }
};
// Whether the font has a glyph of every character of the text.
bool FontCovers(const Qorv::SpriteBank* font, const unsigned short* text);

} // namespace QorvTest
