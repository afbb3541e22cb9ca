/*
 * Runs a three-entry overlay menu and a short-lived icon that stands in for it. Init must come
 * first; Start then opens the menu, or shows the icon while the Disallow count is above zero.
 * While open, Update polls the remotes, passes the new presses to _calc and draws the menu if no
 * choice was made. A choice is only returned: the menu stays active until the caller runs Stop,
 * which also sets the flip interval back. Once shown, the icon moves on only when _iconAlpha runs,
 * which RenderIconIfDisplayed does.
 */
#include "framework/screen/HomeMenu.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/text/ButtonNames.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/CSystemFont.h"
#include "platform/gx/Gx.h"

#include <cstring>

namespace {

constexpr int kRemoteCount = 4;
// Remote inputs the menu reads.
constexpr int kInputDown = 2;
constexpr int kInputUp = 3;
constexpr int kInputA = 6;
constexpr int kInputB = 7;
constexpr int kInputHome = 9;
// The position in this list is the second index of gPrevious and the number _readInput passes to
// pressed. HOME must stay last, since Start marks that slot as held.
constexpr int kWatched[] = {kInputDown, kInputUp, kInputA, kInputB, kInputHome};
constexpr int kWatchedCount = sizeof(kWatched) / sizeof(kWatched[0]);

// The overlay's frame: y up, 456 units high, 608 (832 when wide) across.
constexpr float kTop = 228.0f;
constexpr float kBottom = -228.0f;
constexpr float kHalfWidth = 304.0f;
constexpr float kHalfWidthWide = 416.0f;

// Seconds since DisplayIcon: fading in until 0.25, full until 1.25, gone at 1.5.
constexpr float kFadeIn = 0.25f;
constexpr float kShownUntil = 1.25f;
constexpr float kHiddenAt = 1.5f;

constexpr unsigned kIconSize = 32;

// The second entry ends the program: on the host there is no system menu to return to.
const char* const kEntries[HomeMenu::kEntryCount] = {"Return to the game", "Quit the game", "Reset"};

Qorv::Memory::Token gHomeToken(Qorv::Memory::kScope, "HomeMenu", 0, 0);

int16_t gPrevious[kRemoteCount][kWatchedCount];
uint8_t* gpIconPixels = nullptr;
Qorv::Gx::TexObj gIcon;

// A white house on a round badge; transparent around it.
void buildIcon()
{
    gpIconPixels = static_cast<uint8_t*>(Qorv::Memory::Malloc(kIconSize * kIconSize * 4, &gHomeToken, 32));
    if (!gpIconPixels)
        return;
    for (unsigned y = 0; y < kIconSize; ++y)
    {
        for (unsigned x = 0; x < kIconSize; ++x)
        {
            const int dx = static_cast<int>(x) - 16;
            const int dy = static_cast<int>(y) - 16;
            // Distances are from pixel (16, 16). The roof widens by one pixel on each side per
            // row, from 1 pixel at row 7 to 17 at row 15. The walls are 13 wide, with a 5-pixel
            // door from row 19 down.
            const bool badge = dx * dx + dy * dy < 15 * 15;
            const int ax = dx < 0 ? -dx : dx;
            const bool roof = y >= 7 && y < 16 && ax <= static_cast<int>(y) - 7;
            const bool walls = y >= 16 && y < 25 && ax <= 6 && !(ax <= 2 && y >= 19);
            uint8_t* p = gpIconPixels + (y * kIconSize + x) * 4;
            const bool house = roof || walls;
            p[0] = house ? 255 : 40;
            p[1] = house ? 255 : 90;
            p[2] = house ? 255 : 200;
            p[3] = badge ? 255 : 0;
        }
    }
    Qorv::Gx::InitTexObj(gIcon, gpIconPixels, kIconSize, kIconSize);
}

// True only when the input goes from released to held: readings 0, 1, 1, 0 give one true, at the
// first 1. It also stores the reading, so call it once per input and update.
bool pressed(int remote, int watched, int16_t now)
{
    const bool edge = now > 0 && gPrevious[remote][watched] <= 0;
    gPrevious[remote][watched] = now;
    return edge;
}

void drawText(float x, float y, const char* text, const uint8_t rgba[4])
{
    // Overlay units are y up: glyph rows run downwards from the line's top.
    const float width = 12.0f;
    const float height = 20.0f;
    Qorv::Gx::SetTexture(CSystemFont::GetTexture());
    for (const char* p = text; *p; ++p, x += width)
    {
        float u0, v0, u1, v1;
        // The cast keeps characters from 0x80 up within 0-255 where char is signed.
        CSystemFont::GetCell(static_cast<uint8_t>(*p), u0, v0, u1, v1);
        Qorv::Gx::DrawRect(x, y, x + width, y - height, u0, v0, u1, v1, rgba);
    }
}

} // namespace

bool HomeMenu::m_bInitialized = false;
bool HomeMenu::m_bActive = false;
bool HomeMenu::m_bOpaqueMenu = false;
bool HomeMenu::m_bWide = false;
bool HomeMenu::m_bPal = false;
int HomeMenu::m_DisallowCount = 0;
int HomeMenu::m_IconState = HomeMenu::kIconHidden;
Qorv::StopWatch HomeMenu::m_IconDisplayTimer;
int HomeMenu::siConsoleLanguage = 1;
int HomeMenu::siLanguage = 1;
int HomeMenu::siCursor = 0;

void HomeMenu::Init(int fallbackLanguage, bool opaque, bool)
{
    int language = (siConsoleLanguage >= 0 && siConsoleLanguage <= 6) ? siConsoleLanguage : fallbackLanguage;
    siLanguage = (language >= 0 && language <= 6) ? language : 1;
    m_bOpaqueMenu = opaque;
    m_bWide = RenderSys::IsWideScreen();
    m_bPal = false; // the host's video output is never PAL
    m_bActive = false;
    m_DisallowCount = 0;
    m_IconState = kIconHidden;
    CSystemFont::Init();
    if (!gpIconPixels)
        buildIcon();
    m_bInitialized = true;
}

void HomeMenu::Start()
{
    // While the icon is visible a further request is ignored: it neither opens the menu nor
    // restarts the icon.
    if (!m_bInitialized || m_IconState != kIconHidden)
        return;
    if (m_DisallowCount >= 1)
    {
        DisplayIcon();
        return;
    }
    SetupGraphics();
    // The press that opened the menu must be released before HOME counts again.
    for (int remote = 0; remote < kRemoteCount; ++remote)
    {
        Qorv::Controls::ConsoleController* controller = Qorv::Controls::console_controls_request(remote);
        // Starting from the current readings means a button already held gives no press until it
        // has been let go.
        for (int i = 0; i < kWatchedCount; ++i)
            gPrevious[remote][i] = controller ? controller->Input(kWatched[i]) : 0;
        gPrevious[remote][kWatchedCount - 1] = 1;
    }
    siCursor = 0;
    m_bActive = true;
}

void HomeMenu::Stop()
{
    // Without this check, a Stop with no open menu would still change the flip interval.
    if (!m_bInitialized || !m_bActive)
        return;
    RestoreGraphics();
    m_bActive = false;
}

int HomeMenu::Update()
{
    if (!m_bInitialized || !m_bActive)
        return kResultClosed;
    const int result = _calc(_readInput());
    if (result == kResultOpen)
        _drawMenu();
    return result;
}

int HomeMenu::_calc(const SInput& input)
{
    if (input.mbBack)
        return kResultGame;
    if (input.mbSelect)
        return siCursor; // the entries are in result order
    // Adding kEntryCount before the modulo keeps the result from going negative: up from 0 gives
    // (0 + 3 - 1) % 3 = 2, and down from 2 gives 0.
    if (input.mbUp)
        siCursor = (siCursor + kEntryCount - 1) % kEntryCount;
    else if (input.mbDown)
        siCursor = (siCursor + 1) % kEntryCount;
    return kResultOpen;
}

// The frame loop does not poll the controls while the menu is open: read them here.
HomeMenu::SInput HomeMenu::_readInput()
{
    Qorv::Controls::console_controls_update();
    SInput input = {};
    for (int remote = 0; remote < kRemoteCount; ++remote)
    {
        Qorv::Controls::ConsoleController* controller = Qorv::Controls::console_controls_request(remote);
        if (!controller)
            continue;
        // The |= evaluates its right side every time, so pressed updates its slot even when
        // another remote has already set the flag. With || the slot would go stale and the press
        // could be reported a frame late.
        input.mbDown |= pressed(remote, 0, controller->Input(kInputDown));
        input.mbUp |= pressed(remote, 1, controller->Input(kInputUp));
        input.mbSelect |= pressed(remote, 2, controller->Input(kInputA));
        input.mbBack |= pressed(remote, 3, controller->Input(kInputB));
        input.mbBack |= pressed(remote, 4, controller->Input(kInputHome));
    }
    return input;
}

void HomeMenu::Disallow()
{
    ++m_DisallowCount;
}

bool HomeMenu::Allow()
{
    // An Allow without a Disallow leaves the count at 0; a negative count would swallow a later
    // Disallow.
    if (m_DisallowCount >= 1)
        --m_DisallowCount;
    return m_DisallowCount == 0;
}

void HomeMenu::DisplayIcon()
{
    if (m_IconState != kIconHidden)
        return;
    m_IconState = kIconFadingIn;
    m_IconDisplayTimer.Clear();
    m_IconDisplayTimer.Start();
}

// The stages fall through, so a late call catches up in one go: at 2 seconds a fading-in icon
// passes through shown and fading out to hidden, and 0 is returned. At 0.125 and at 1.375 seconds
// the alpha is 127.
int HomeMenu::_iconAlpha()
{
    const float t = m_IconDisplayTimer.GetSeconds();
    if (m_IconState == kIconFadingIn)
    {
        if (t < kFadeIn)
            return static_cast<int>(255.0f * t / kFadeIn);
        m_IconState = kIconShown;
    }
    if (m_IconState == kIconShown)
    {
        if (t < kShownUntil)
            return 255;
        m_IconState = kIconFadingOut;
    }
    if (m_IconState == kIconFadingOut)
    {
        if (t < kHiddenAt)
            return static_cast<int>(255.0f * (1.0f - (t - kShownUntil) / (kHiddenAt - kShownUntil)));
        m_IconState = kIconHidden;
        m_IconDisplayTimer.Stop();
    }
    return 0;
}

// The caller must run EndOrthographic once it has drawn.
void HomeMenu::_setOverlayProjection()
{
    const float half = m_bWide ? kHalfWidthWide : kHalfWidth;
    Qorv::FullscreenEffects::BeginOrthographic();
    Qorv::Gx::SetOrthographic(kTop, kBottom, -half, half, 0.0f, 500.0f);
}

void HomeMenu::RenderIconIfDisplayed()
{
    // Comes before the pixel check so that the state advances even without an icon image;
    // otherwise it would never return to hidden and Start would stay blocked.
    const int alpha = _iconAlpha();
    if (alpha <= 0 || !gpIconPixels)
        return;
    // -350.3158 is -256 * 416 / 304, which keeps the left edge at the same fraction of the frame
    // when wide.
    const float left = m_bWide ? -350.3158f : -256.0f;
    const float width = 56.0f * (m_bPal ? 0.909091f : 1.11111f);
    const uint8_t colour[4] = {255, 255, 255, static_cast<uint8_t>(alpha)};
    _setOverlayProjection();
    Qorv::Gx::SetTexture(&gIcon);
    Qorv::Gx::DrawRect(left, 188.0f, left + width, 132.0f, 0.0f, 0.0f, 1.0f, 1.0f, colour);
    Qorv::FullscreenEffects::EndOrthographic();
}

void HomeMenu::_drawMenu()
{
    const float half = m_bWide ? kHalfWidthWide : kHalfWidth;
    const uint8_t black[4] = {0, 0, 0, 255};
    const uint8_t panel[4] = {30, 60, 140, 230};
    const uint8_t cursor[4] = {90, 160, 255, 255};
    const uint8_t white[4] = {255, 255, 255, 255};
    _setOverlayProjection();
    if (m_bOpaqueMenu)
        Qorv::Gx::DrawRect(-half, kTop, half, kBottom, 0.0f, 0.0f, 0.0f, 0.0f, black);
    Qorv::Gx::DrawRect(-200.0f, 90.0f, 200.0f, -90.0f, 0.0f, 0.0f, 0.0f, 0.0f, panel);
    // Titled by the button that opened it, as the player's device names it.
    drawText(-180.0f, 75.0f, Qorv::ButtonNames::NameOf(Qorv::ButtonNames::Markup(kInputHome)), white);
    for (int i = 0; i < kEntryCount; ++i)
    {
        // The tops fall at 30, -10 and -50; the cursor bar reaches 6 units above and below the
        // 20-unit text.
        const float top = 30.0f - 40.0f * static_cast<float>(i);
        if (i == siCursor)
        {
            // drawText leaves the font texture set, and the bar has to be plain colour.
            Qorv::Gx::SetTexture(nullptr);
            Qorv::Gx::DrawRect(-190.0f, top + 6.0f, 190.0f, top - 26.0f, 0.0f, 0.0f, 0.0f, 0.0f, cursor);
        }
        drawText(-170.0f, top, kEntries[i], white);
    }
    Qorv::FullscreenEffects::EndOrthographic();
}

// The menu follows every retrace; the game presents every second one.
void HomeMenu::SetupGraphics()
{
    Qorv::FrameSync::SetFlipRetraceInterval(1);
}

void HomeMenu::RestoreGraphics()
{
    Qorv::FrameSync::SetFlipRetraceInterval(2);
}
