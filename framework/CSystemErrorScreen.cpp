/*
 * Provides the initialisation step of the error screen, with an empty body.
 */
#include "framework/CSystemErrorScreen.h"

void CSystemErrorScreen::Init()
{
}
