#pragma once
// The HOME overlay: a small system menu of our own, opened by the HOME
// button of a remote, over which the frame loop holds the game. While a load
// runs or the game has disallowed it, a HOME icon is shown briefly instead.
//
// Update returns -2 when the menu is not open, -1 while it stays open, 0 when
// the player went back to the game, 1 for the system menu (leave the program)
// and 2 for a restart.
#include "engine/core/system/StopWatch.h"

class HomeMenu
{
public:
    enum EIconState
    {
        kIconFadingIn = 0,
        kIconShown = 1,
        kIconFadingOut = 2,
        kIconHidden = 3
    };
    enum EResult
    {
        kResultClosed = -2,
        kResultOpen = -1,
        kResultGame = 0,
        kResultSystemMenu = 1,
        kResultRestart = 2
    };
    static constexpr int kEntryCount = 3;

    // This frame's presses on any remote.
    struct SInput
    {
        bool mbUp, mbDown, mbSelect, mbBack;
    };

    // Language: the console's when it is 0-6, else the fallback; anything outside 0-6 becomes 1 (English).
    static void Init(int fallbackLanguage, bool opaque, bool saving);
    static void Start();
    static void Stop();
    static int Update();
    static void Disallow();
    static bool Allow(); // true when the count is now 0
    static void DisplayIcon();
    static void RenderIconIfDisplayed(); // also advances the icon's state
    static void SetupGraphics();
    static void RestoreGraphics();

    // The console language the host reports (0 Japanese ... 6 Dutch); the host default is English.
    static void SetConsoleLanguage(int language) { siConsoleLanguage = language; }
    static int GetLanguage() { return siLanguage; }
    static int GetCursor() { return siCursor; }

    // One step of the open menu with this frame's presses.
    static int _calc(const SInput& input);
    // The icon's alpha now (0 when hidden), after advancing its state by the timer.
    static int _iconAlpha();

    static bool m_bInitialized;
    static bool m_bActive;
    static bool m_bOpaqueMenu;
    static bool m_bWide;
    static bool m_bPal;
    static int m_DisallowCount;
    static int m_IconState;
    static Qorv::StopWatch m_IconDisplayTimer;

private:
    static SInput _readInput();
    static void _drawMenu();
    static void _setOverlayProjection();

    static int siConsoleLanguage;
    static int siLanguage;
    static int siCursor;
};
