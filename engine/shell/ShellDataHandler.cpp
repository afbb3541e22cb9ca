#include "engine/shell/ShellDataHandler.h"

void ShellDataHandler::Init()
{
}
