#pragma once
// The render system: starts the graphics system and draws one frame on the
// thread that holds the render context. The game supplies the hooks it calls
// around each frame (the render system sits below the game and does not know it).
namespace Qorv {
class Camera;
struct Color;
} // namespace Qorv

class RenderSys
{
public:
    struct SFrameHooks
    {
        void (*mpPreRender)();
        void (*mpPerCameraPreRender)(int viewContextId, Qorv::Camera* camera);
        void (*mpRender)();
        void (*mpVideoRender)();
        void (*mpEndRender)();
        void (*mpCreateRenderWorld)(); // the world the render system keeps for the whole run
    };

    static void SetFrameHooks(const SFrameHooks* hooks);
    // Starts the graphics system and has the game create its render world.
    static void Init();
    static void Render();
    static void FillScreen(const Qorv::Color& colour);
    static void Flush(bool full);

    // The screen aspect ratios of the standard (4:3) and wide-screen (16:9) settings.
    static constexpr float kAspectRatioStandard = 1.333333f;
    static constexpr float kAspectRatioWide = 1.777778f;

    static void SetScreenAspectRatio(float ratio) { sfScreenAspectRatio = ratio; }
    static float GetScreenAspectRatio() { return sfScreenAspectRatio; }
    static void GetLogicalPixelScale(float& x, float& y);
    // Target pixels per logical unit (1, 1 by default); HUD layouts are authored in logical units.
    static void SetLogicalPixelScale(float x, float y);
    static bool IsStandardRenderingEnabled() { return sbStandardRendering; }
    static void EnableStandardRendering(bool enable) { sbStandardRendering = enable; }

    static void WallClockUpdate(float elapsed);
    static void PreRenderUpdate(float runTime);
    static void EarlyUpdate(float dt); // per simulation tick

    static unsigned int uCurrentView;

private:
    static const SFrameHooks* spHooks;
    static float sfScreenAspectRatio;
    static float sfPixelScaleX;
    static float sfPixelScaleY;
    static bool sbStandardRendering;
};
