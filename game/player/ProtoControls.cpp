#include "game/player/ProtoControls.h"

#include "engine/input/DebugControls.h"
#include "game/main/GameControls.h"

float ProtoControls::sfXPointerOffscreenRatio = 0.0f;
float ProtoControls::sfYPointerOffscreenRatio = 0.0f;

void ProtoControls::SetPointerOffscreenRatio(float x, float y)
{
    sfXPointerOffscreenRatio = x;
    sfYPointerOffscreenRatio = y;
}

void ProtoControls::Update()
{
    if (!DebugControls::CheckAction(DebugControls::kActionNextButtonMap))
        return;
    const int count = GameControls::GetNumberOfButtonMaps();
    if (count > 0)
        GameControls::SelectButtonMap((GameControls::GetSelectedButtonMap() + 1) % count);
}

bool ProtoControls::NormalControlsActive()
{
    return !DebugControls::InUse();
}
