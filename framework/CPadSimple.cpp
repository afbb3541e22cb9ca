/*
 * Wraps one controller. The queries read what the last pre-collide update left in it, and without
 * a controller they answer 0.
 */
#include "framework/CPadSimple.h"

#include "engine/core/Controller.h"

using Qorv::Controls::Controller;

CPadSimple::CPadSimple() : mpController(new Controller)
{
    if (!mpController)
        return;
    mpController->SetConsoleController(0);
    mpController->SetConfiguration(0);
}

CPadSimple::~CPadSimple()
{
    delete mpController;
}

void CPadSimple::PreCollideUpdate(float)
{
    if (mpController)
        mpController->Update();
}

void CPadSimple::PerFrameUpdate(float)
{
}

int CPadSimple::GetButtonState(unsigned i) const
{
    if (!mpController || i >= unsigned(Controller::kButtonCount))
        return 0;
    return mpController->Value(int(i)) != 0 ? 1 : 0;
}

float CPadSimple::GetAnalogValue(unsigned i) const
{
    // The limit is 14 below the button count, so that 14 + i stays a valid index.
    if (!mpController || i >= unsigned(Controller::kButtonCount - 14))
        return 0.0f;
    // A value of 127 gives 1.0 and -127 gives -1.0.
    return float(mpController->Value(int(14 + i))) / 127.0f;
}
