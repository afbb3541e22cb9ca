#include "engine/sound/AudioMarkerHandler.h"

void AudioMarkerHandler::Init()
{
}
