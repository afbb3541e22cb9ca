/*
 * Loads the demo font from a disc folder into the sprite bank registry, empties that registry
 * again, and checks a text against a font's glyphs.
 */
#include "tests/framework/windows/DemoFontTestSupport.h"

#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/io/FileIO.h"
#include "framework/windows/CFont.h"

namespace QorvTest {

const Qorv::SpriteBank* LoadDemoFont(const char* discRoot)
{
    if (!Qorv::FileIO::SetDiscRoot(discRoot) || !CFont::Load("DemoFont", true, false))
        return nullptr;
    return Qorv::SpriteBankManager::Instance().GetBankByName("DemoFont");
}

void UnloadFonts()
{
    Qorv::SpriteBankManager::Instance().DestroyAllBanks();
}

bool FontCovers(const Qorv::SpriteBank* font, const unsigned short* text)
{
    // An empty text counts as covered, but a null font or text does not.
    for (; font && text && *text; ++text)
        if (!font->GetSpriteDefinition(*text))
            return false;
    return font && text;
}

} // namespace QorvTest
