#include "engine/sound/SoundBankHandler.h"

void SoundBankHandler::Init()
{
}
