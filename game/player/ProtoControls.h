#pragma once
// The player's controls. For now only how far, as a fraction of the screen in
// x and in y, the pointer may leave the screen.
class ProtoControls
{
public:
    static void SetPointerOffscreenRatio(float x, float y);
    static float GetPointerOffscreenRatioX() { return sfXPointerOffscreenRatio; }
    static float GetPointerOffscreenRatioY() { return sfYPointerOffscreenRatio; }

private:
    static float sfXPointerOffscreenRatio;
    static float sfYPointerOffscreenRatio;
};
