#include "engine/sound/SoundRefHandler.h"

void SoundRefHandler::Init()
{
}
