#pragma once
// Colour fades of the views and of the whole screen: one record per target
// (a view, or null for the whole frame buffer), at most kMaxFades. The frame
// loop updates them once per frame after the ticks and draws them after the
// shell, before the upper HUD layer. Main thread only.
class CView;
class CViewFade;
namespace Qorv {
class Agent;
struct Color;
} // namespace Qorv

class ViewFadeManager
{
public:
    static constexpr unsigned int kMaxFades = 10;

    static void Init();
    // Blends the target's record from `from` to `to`; the agent (owned) is told
    // once when the blend ends. A target beyond the records is dropped, and its
    // agent is told at once so a chain of steps does not stall.
    static void Fade(CView* view, const Qorv::Color& from, const Qorv::Color& to, float seconds, Qorv::Agent* agent);
    // Blends from the record's current colour (a new record starts transparent black).
    static void Fade(CView* view, const Qorv::Color& to, float seconds, Qorv::Agent* agent);
    static void Update(float runTime);
    static void Render();
    // False before Init; else whether any record is still blending.
    static bool IsFading();
    static void Suspend();
    static void Resume();
    // Shuts every record down (agents deleted untold) and releases the vertex format.
    static void Flush();

    // The target's record, or null when the target has none.
    static const CViewFade* GetFade(const CView* view);
    static unsigned int GetCount() { return suCount; }

private:
    static void _fade(CView* view, const Qorv::Color* from, const Qorv::Color& to, float seconds, Qorv::Agent* agent);

    static unsigned int suCount;
    static bool sbInitialized;
};
