#include "framework/HomeMenu.h"

bool HomeMenu::m_bActive = false;

void HomeMenu::Init(int, bool, bool)
{
}

void HomeMenu::Start()
{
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
