/*
 * Shows the network lobby as text and turns button presses into NetGame calls. _onInit creates the
 * shared controller, the renderer and the texts, then makes the view the current one and enables
 * it. On each PreCollideUpdate the view polls the controller, acts on a press, rebuilds the game
 * or player list and refreshes the status line. Drawing is separate: the static RenderAll draws
 * the view that spView names. NetGame holds the lobby state; the view reads it anew each time and
 * keeps no copy.
 */
#include "framework/net/CLobbyView.h"

#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/input/Controller.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cstdio>

QORV_REGISTER_PLACEABLE(CLobbyView, CGameObject)
QORV_REGISTER_PROPERTY_LIST(CLobbyView)
char CLobbyView::sacFontName[CLobbyView::kFontNameLength + 1] = {};
// Made by the first view that initialises and reused by later ones, so a view's destructor leaves
// it alone.
Qorv::Controls::Controller* CLobbyView::spController = nullptr;
// The view initialised last. Its destructor clears the pointer only if it still names that view,
// so an older view going away does not blank a newer one.
CLobbyView* CLobbyView::spView = nullptr;

namespace {

// Indexed by the numeric value of NetGame::ENetState, so the order must follow that enum and a new
// state needs its text here.
const char* const kStatusTexts[] = {"Single Player", "Server",  "Browsing", "Joining",
                                    "Joined",        "Waiting", "Ready",    "In MP Game"};

// An ASCII text into a UCS-2 buffer of kTextLength + 1 units.
void toWide(const char* text, unsigned short* out)
{
    // A null text gives an empty string. Longer texts are cut at kTextLength units, which leaves
    // the last unit of the buffer for the terminator.
    unsigned i = 0;
    for (; text && text[i] && i < CLobbyView::kTextLength; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

void toWide(const char16_t* text, unsigned short* out)
{
    unsigned i = 0;
    for (; text && text[i] && i < CLobbyView::kTextLength; ++i)
        out[i] = static_cast<unsigned short>(text[i]);
    out[i] = 0;
}

// True only on the update where the button goes down: previous 0 and value 1 count, while previous
// 1 and value 1, a held button, do not.
bool pressed(const Qorv::Controls::Controller& controller, int button)
{
    const Qorv::Controls::Controller::SButton& record = controller.Button(button);
    return record.miValue != 0 && record.miPrevious == 0;
}

} // namespace

void CLobbyView::InitPropertyList()
{
    sPropertyList.AddNewStringPropertyAt("Font Sprite Bank Name", sacFontName, sizeof(sacFontName));
}

CLobbyView::CLobbyView()
{
    macFontName[0] = '\0';
}

CLobbyView::~CLobbyView()
{
    if (spView == this)
        spView = nullptr;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    _destroyTexts();
}

void CLobbyView::SetFontName(const char* name)
{
    std::snprintf(macFontName, sizeof(macFontName), "%s", name ? name : "");
}

const char* CLobbyView::GetStatusText(NetGame::ENetState state)
{
    // The cast turns a negative state into a large index, so one comparison catches both ends;
    // with eight texts, index 8 gives an empty string.
    const unsigned index = static_cast<unsigned>(state);
    return index < sizeof(kStatusTexts) / sizeof(kStatusTexts[0]) ? kStatusTexts[index] : "";
}

// The property value is shared by every placed view: take it now.
uint32_t CLobbyView::_onPostStuff()
{
    const uint32_t result = CGameObject::_onPostStuff();
    if (result != 0)
        return result;
    SetFontName(sacFontName);
    // Emptied so that a view whose data names no font does not take over the name meant for this
    // one.
    sacFontName[0] = '\0';
    return 0;
}

uint32_t CLobbyView::_onInit()
{
    const uint32_t result = CGameObject::_onInit();
    if (result != 0)
        return result;
    if (!spController && (spController = new Qorv::Controls::Controller()) != nullptr)
    {
        spController->SetConsoleController(0);
        spController->SetConfiguration(0);
    }
    // _createTexts can stop halfway, so the failure path clears whatever was made. spView is set
    // only after this point, so a view that failed is not drawn by RenderAll.
    if (!spController || !_createTexts())
    {
        Qorv::Log::Error("CLobbyView", "out of memory for its controller, renderer or texts");
        _destroyTexts();
        return static_cast<uint32_t>(-1);
    }
    spView = this;
    Enable();
    return 0;
}

bool CLobbyView::_createTexts()
{
    const Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByName(macFontName);
    mpRenderer.reset(new Qorv::SpriteRenderer("CLobbyView", kRendererSprites, true));
    if (!mpRenderer)
        return false;
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    Qorv::Raster* frame = context ? context->GetFrameBuffer(Qorv::RenderContext::kBufferFront) : nullptr;
    mpRenderer->SetRenderTargetColorRaster(frame);
    // Gives back the reference obtained with GetFrameBuffer, once the raster has been handed to
    // the renderer. Without a current context frame stays null and there is nothing to release.
    if (frame)
        frame->RemoveRef();
    struct SLayout
    {
        std::unique_ptr<Qorv::Text>* mppText;
        float mfX, mfY, mfLineHeight;
    };
    // List row i sits at y = 40 + 24 * i, so the fourth is at 112; the step equals the line
    // height, and changing one calls for changing the other.
    const SLayout layouts[] = {
        {&mpTitle, 20.0f, 20.0f, 32.0f},     {&mpStatus, 100.0f, 240.0f, 24.0f},  {&mapLines[0], 24.0f, 40.0f, 24.0f},
        {&mapLines[1], 24.0f, 64.0f, 24.0f}, {&mapLines[2], 24.0f, 88.0f, 24.0f}, {&mapLines[3], 24.0f, 112.0f, 24.0f},
    };
    for (const SLayout& layout : layouts)
    {
        Qorv::Text* text = new Qorv::Text();
        // The member owns the text before it is checked, so the early return below leaks nothing.
        layout.mppText->reset(text);
        if (!text || !text->ReserveBufferLength(kTextLength))
            return false;
        text->SetSpriteBank(font);
        text->SetPosition(layout.mfX, layout.mfY);
        text->SetLineHeight(layout.mfLineHeight);
        text->SetColor(Qorv::Color(255, 255, 255, 255));
        text->AddToRenderer(mpRenderer.get());
    }
    return true;
}

// Copes with a half-built view, as missing texts are skipped. Each text leaves the renderer before
// it is deleted, and the renderer goes last because the texts are registered with it.
void CLobbyView::_destroyTexts()
{
    std::unique_ptr<Qorv::Text>* texts[] = {&mpTitle,     &mpStatus,    &mapLines[0],
                                            &mapLines[1], &mapLines[2], &mapLines[3]};
    for (std::unique_ptr<Qorv::Text>* text : texts)
    {
        if (*text)
            (*text)->RemoveFromRenderer();
        text->reset();
    }
    mpRenderer.reset();
}

void CLobbyView::_onEnable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    NetGame::StartBrowsing();
}

void CLobbyView::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CLobbyView::PreCollideUpdate(float)
{
    if (NetGame::GetState() != NetGame::kStateInGame && spController)
    {
        // Update has to come before _handleButtons, which compares the current button values with
        // the previous ones. In a running game the whole block is skipped, so lobby buttons have
        // no effect there.
        spController->Update();
        _handleButtons();
        _showLists();
    }
    unsigned short line[kTextLength + 1];
    // The state is read after the buttons were handled, so a change they made at once shows in the
    // same update.
    toWide(GetStatusText(NetGame::GetState()), line);
    if (mpStatus)
        mpStatus->SetString(line);
}

void CLobbyView::_handleButtons()
{
    const NetGame::ENetState state = NetGame::GetState();
    // At most one action is taken per update, with kButton2 before kButtonB before kButtonA.
    // kButtonA depends on the state: it joins the first listed game while browsing, starts the
    // game while hosting, and otherwise does nothing.
    if (pressed(*spController, kButton2))
        NetGame::StartBrowsing();
    else if (pressed(*spController, kButtonB))
        NetGame::StartServer(4, 2);
    else if (pressed(*spController, kButtonA))
    {
        if (state == NetGame::kStateBrowsing && NetGame::GetGamesCount() > 0)
            NetGame::RequestJoin(0);
        else if (state == NetGame::kStateHosting)
            NetGame::StartGame();
    }
}

void CLobbyView::_showLists()
{
    // All rows are hidden first and only filled ones shown again, so when three games shrink to
    // one, the old second and third rows do not linger.
    for (const std::unique_ptr<Qorv::Text>& text : mapLines)
        if (text)
            text->SetFlags(Qorv::Text::kFlagHidden);
    const NetGame::ENetState state = NetGame::GetState();
    const bool games = state == NetGame::kStateBrowsing;
    const bool players =
        state == NetGame::kStateHosting || state == NetGame::kStateJoining || state == NetGame::kStateJoined;
    if (!games && !players)
        return;
    unsigned short line[kTextLength + 1];
    toWide(games ? "Games:" : "Players:", line);
    if (mpTitle)
        mpTitle->SetString(line);
    const unsigned count = games ? NetGame::GetGamesCount() : NetGame::GetNumPlayers();
    for (unsigned i = 0; i < count && i < kListLines; ++i)
    {
        if (!mapLines[i])
            continue;
        toWide(games ? NetGame::GetGameOwner(static_cast<int>(i)) : NetGame::GetPlayerName(static_cast<int>(i)), line);
        mapLines[i]->SetString(line);
        mapLines[i]->ClearFlags(Qorv::Text::kFlagHidden);
    }
}

void CLobbyView::RenderAll()
{
    if (spView && spView->IsEnabled() && spView->mpRenderer)
        spView->mpRenderer->RenderSprites(false, nullptr);
}
