#pragma once
// Draws one pointer sprite per physical controller (0-7). Users register
// sprites in four priority slots per controller; the sprite of the highest
// occupied slot is the one drawn. Sprites stay owned by their users, who
// unregister them before they go.
namespace Qorv {
class Sprite;
class SpriteRenderer;
} // namespace Qorv

class PointerManager
{
public:
    static constexpr int kControllers = 8;
    static constexpr unsigned kSlots = 4;

    // Clears the tables and creates the renderer (start-up).
    static void Init();
    // Ignored for a null sprite, before Init, or outside the tables.
    static void RegisterPointerSprite(Qorv::Sprite* sprite, int controller, unsigned slot);
    // Ignored unless the slot holds this sprite.
    static void UnregisterPointerSprite(Qorv::Sprite* sprite, int controller, unsigned slot);
    // Once per frame, after the HUD.
    static void Render();

    // The sprite drawn for a controller, or null.
    static Qorv::Sprite* GetCurrentSprite(int controller);
    static Qorv::SpriteRenderer* GetRenderer();

private:
    static void _select(int controller);
};
