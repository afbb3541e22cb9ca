#pragma once
// The distance fade of a renderable in one view.
struct FadeState
{
    float mfCurrent = -1.0f; // 0 to 1; -1 until a fade was computed
    float mfTarget = 1.0f;   // 0 or 1
};
