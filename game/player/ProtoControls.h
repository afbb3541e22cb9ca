#pragma once
// The player's controls. For now how far, as a fraction of the screen in x
// and in y, the pointer may leave the screen, and the debug controls that
// stand in for the normal ones while they are in use.
class ProtoControls
{
public:
    // Once per controls update: debug action 12 selects the next button map
    // of the active list, from the last back to the first.
    static void Update();
    // False while the debug controls are in use: the always-on action checks
    // then answer nothing.
    static bool NormalControlsActive();
    static void SetPointerOffscreenRatio(float x, float y);
    static float GetPointerOffscreenRatioX() { return sfXPointerOffscreenRatio; }
    static float GetPointerOffscreenRatioY() { return sfYPointerOffscreenRatio; }

private:
    static float sfXPointerOffscreenRatio;
    static float sfYPointerOffscreenRatio;
};
