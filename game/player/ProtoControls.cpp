#include "game/player/ProtoControls.h"

float ProtoControls::sfXPointerOffscreenRatio = 0.0f;
float ProtoControls::sfYPointerOffscreenRatio = 0.0f;

void ProtoControls::SetPointerOffscreenRatio(float x, float y)
{
    sfXPointerOffscreenRatio = x;
    sfYPointerOffscreenRatio = y;
}
