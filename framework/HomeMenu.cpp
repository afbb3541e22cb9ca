/*
 * Keeps an active flag that Start sets and Stop clears; Update returns 0 either way.
 */
#include "framework/HomeMenu.h"

bool HomeMenu::m_bActive = false;

void HomeMenu::Init(int, bool, bool)
{
}

void HomeMenu::Start()
{
    m_bActive = true;
}

void HomeMenu::Stop()
{
    m_bActive = false;
}

int HomeMenu::Update()
{
    return 0;
}

void HomeMenu::RenderIconIfDisplayed()
{
}
