#pragma once
// A placeable debug screen for network play: shows the network state and the
// games or players of the lobby, and lets remote 0 browse (button 2), host
// (B), and join the first game or start the hosted game (A). It draws into its
// own sprite renderer with the font bank named by its one property; the game
// draws it after the frame (RenderAll).
#include "framework/net/NetGame.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <memory>

namespace Qorv {
class SpriteRenderer;
class Text;
namespace Controls {
class Controller;
}
} // namespace Qorv

class CLobbyView : public CGameObject, public CUpdateObject
{
public:
    static constexpr unsigned kFontNameLength = 63;
    static constexpr unsigned kListLines = 4;
    static constexpr unsigned kTextLength = 32; // characters per text
    static constexpr unsigned kRendererSprites = 192;
    enum : int
    {
        kButtonA = 0,
        kButtonB = 1,
        kButton2 = 3
    };

    CLobbyView();
    ~CLobbyView() override; // removes and deletes the texts and the renderer

    QORV_PLACEABLE_CLASS(CLobbyView)
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // Draws the sprites of the lobby view while one exists and is enabled.
    static void RenderAll();
    static const char* GetStatusText(NetGame::ENetState state);

    void SetFontName(const char* name); // at most 63 characters
    const char* GetFontName() const { return macFontName; }
    const Qorv::Text* GetTitle() const { return mpTitle.get(); }
    const Qorv::Text* GetStatus() const { return mpStatus.get(); }
    const Qorv::Text* GetListLine(unsigned i) const { return i < kListLines ? mapLines[i].get() : nullptr; }
    static Qorv::Controls::Controller* GetController() { return spController; }

    QORV_CLASS_PROPERTY_LIST(CLobbyView)

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    bool _createTexts();
    void _destroyTexts();
    void _handleButtons();
    void _showLists();

    static char sacFontName[kFontNameLength + 1]; // "Font Sprite Bank Name" of the record being read
    static Qorv::Controls::Controller* spController;
    static CLobbyView* spView;

    char macFontName[kFontNameLength + 1];
    std::unique_ptr<Qorv::SpriteRenderer> mpRenderer;
    std::unique_ptr<Qorv::Text> mpTitle;
    std::unique_ptr<Qorv::Text> mpStatus;
    std::unique_ptr<Qorv::Text> mapLines[kListLines];
};
