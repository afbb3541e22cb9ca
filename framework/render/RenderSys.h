#pragma once
// The render system: starts the graphics engine in a fixed order and draws one
// frame, from the cull of every view to the swap. The main loop calls Render
// while it holds the render context; BeginFrame takes the recursive lock once
// more and SwapBuffers gives that level back. Main thread only.
//
// It also keeps the texture dictionaries that level streams load, so that a
// full level flush can release them.
//
// The settings (aspect, pixel scale, shadow limits, the render context, the
// dictionary record) are defined here; Init, Render, the three updates and
// Flush call rooms on every floor and are defined with the orchestrator
// (main/RenderSysFrame.cpp): only the orchestrator calls them.
namespace Qorv {
struct RenderContextInit;
struct Color;
} // namespace Qorv

class CRenderWorld;

class RenderSys
{
public:
    static constexpr unsigned int kMaxDictionaries = 16;
    // The screen aspect ratios of the standard (4:3) and wide-screen (16:9) settings.
    static constexpr float kAspectRatioStandard = 1.333333f;
    static constexpr float kAspectRatioWide = 1.777778f;

    // Starts the graphics engine (the game's hook makes the render context
    // current on the way), then creates the render world of the whole run.
    static void Init();
    static void Render();
    static void WallClockUpdate(float dt); // per frame, even while paused
    static void EarlyUpdate(float dt);     // per simulation tick
    static void PreRenderUpdate(float dt); // per frame that simulated time advanced
    // At a level flush; a full flush releases the recorded texture dictionaries.
    static void Flush(bool full);

    // Records a loaded texture dictionary for release at the next full flush.
    // Past kMaxDictionaries the handle is refused (logged) and the dictionary
    // stays loaded.
    static void OnTextureDictionaryLoaded(unsigned int handle);
    static unsigned int GetDictionaryHandleCount() { return suDictionaryHandleCount; }

    static void FillScreen(const Qorv::Color& colour);
    // Read once, at start-up.
    static void SetShadowLimits(int casters, int highDetail);

    // Makes the one render context from the game's settings, makes it current
    // and sets the logical pixel scale from its frame buffer (2D layouts are
    // authored for 640 x 480). False when no context could be made.
    static bool CreateRenderContext(const Qorv::RenderContextInit& settings);

    static void SetScreenAspectRatio(float ratio) { sfScreenAspectRatio = ratio; }
    static float GetScreenAspectRatio() { return sfScreenAspectRatio; }
    static bool IsWideScreen() { return sfScreenAspectRatio > 1.5f; }
    // Target pixels per logical unit (1, 1 by default); 2D layouts are authored in logical units.
    static void SetLogicalPixelScale(float x, float y);
    static void GetLogicalPixelScale(float& x, float& y);
    // The frame buffer's size in logical units.
    static void GetLogicalScreenSize(float& width, float& height);
    static bool IsFirstView() { return uCurrentView == 0; }
    // Off while a full-screen movie plays: no view is culled or drawn.
    static void EnableStandardRendering(bool enable) { sbStandardRenderingEnabled = enable; }
    static bool IsStandardRenderingEnabled() { return sbStandardRenderingEnabled; }
    // Frames rendered from now on do everything but make pixels (a headless
    // run's frames whose picture nobody reads); other threads' drawing is not touched.
    static void SetDrawsSkipped(bool skipped) { sbDrawsSkipped = skipped; }
    static bool AreDrawsSkipped() { return sbDrawsSkipped; }

    // The render world of the run (the one CRenderWorld::spCurrent names); null before Init.
    static CRenderWorld*& pRenderWorld;
    // The view being culled or drawn during Render; the number of views after it.
    static unsigned int uCurrentView;

private:
    static void _startupGraphics();
    static void _setupOffscreenBuffers();
    static void _cullViews();
    static void _clear();
    static void _renderViews();

    static bool sbStandardRenderingEnabled;
    static bool sbDrawsSkipped;
    static float sfScreenAspectRatio;
    static float s_fPixelScaleX;
    static float s_fPixelScaleY;
    static int siNumShadowsCast;
    static int siNumHighDefShadows;
    static unsigned int sahDictionaryHandles[kMaxDictionaries];
    static unsigned int suDictionaryHandleCount;
};

// Gate the bloom and depth-blur passes; both on, and nothing changes them.
extern bool g_bBloomEnabled;
extern bool g_bBlurEnabled;
