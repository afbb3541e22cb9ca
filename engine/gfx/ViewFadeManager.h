/*
 * Static entry points for view fades; the class holds no state.
 */
#pragma once
// Per-view colour fades.

class ViewFadeManager {
public:
    static void Init();
    static void Update(float runTime);
    static void Render();
    static void Flush();
};
