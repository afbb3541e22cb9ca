#pragma once
// The shell draw queue: every shell image and text of a frame is queued into
// one "ShellManager" sprite renderer from fixed pools made at level load
// (2,048 sprites and 64 texts; draws beyond them are skipped that frame), drawn
// by Render and emptied by Clear at the end of the frame. Long texts bring
// their own text object. Also keeps the registry of sequence kinds.
#include "engine/shell/ShellData.h"

#include <cstdint>

namespace Qorv {

class SpriteBank;
class SpriteRenderer;
class Texture;
class Text;

namespace Shell {

class Manager
{
public:
    static constexpr unsigned kRendererCapacity = 2560;
    static constexpr unsigned kSpritePoolSize = 2048;
    static constexpr unsigned kTextPoolSize = 64;

    static int Init();
    static void Shutdown();
    static bool IsInitialised();
    static void InitDefaultFont(const char* bank);
    static void SetDefaultFont();
    static void SetFont(const char* bank);
    static void SetFont(SpriteBank* bank);
    static SpriteBank* GetFont();
    static void SetDisplayScale(float sx, float sy);
    // What is queued from now on is drawn narrowed across by factor about the
    // line x = middle (2D units), except what spans the whole screen: the
    // game's owner of a menu sets it for the menu's view on a wide screen.
    static void SetSqueeze(float factor, float middle);
    static float GetSqueeze();
    // x as drawn under the squeeze.
    static float Squeezed(float x);

    static void QueueSprite(const DrawInfo& di, Texture* texture, uint32_t width, uint32_t height, uint16_t imageFlags);
    static void QueueText(const DrawInfo& di, const unsigned short* string, int alignment, uint16_t lineHeight,
                          uint16_t wrapWidth, Qorv::Text* own);
    static void SetupTextObject(Qorv::Text* text, const unsigned short* string, int alignment, uint16_t lineHeight,
                                uint16_t wrapWidth);
    static void Render();
    static void Clear();

    static SpriteRenderer* GetRenderer();
    static unsigned GetQueuedSprites();
    static unsigned GetQueuedTexts();
    // Draws skipped this frame because a pool was exhausted.
    static unsigned GetSkippedDraws();
};

} // namespace Shell
} // namespace Qorv
