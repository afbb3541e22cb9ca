/*
 * Ties a controller to the update manager: enabling the object adds it to the current manager,
 * whose pre-collide pass refreshes the controller, and the button and analog queries read the
 * controller's values.
 */
#include "framework/control/CPadSimple.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/input/Controller.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"

using Qorv::Controls::Controller;

QORV_REGISTER_PLACEABLE(CPadSimple, CNamedObject)

CPadSimple::CPadSimple() : mpController(new Controller)
{
    if (!mpController)
        return;
    mpController->SetConsoleController(0);
    mpController->SetConfiguration(0);
}

CPadSimple::~CPadSimple() = default;

void CPadSimple::_onEnable()
{
    CNamedObject::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CPadSimple::_onDisable()
{
    // Leaves the update manager before the base class disables the object, the reverse of the
    // order in _onEnable.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CNamedObject::_onDisable();
}

void CPadSimple::PreCollideUpdate(float)
{
    if (mpController)
        mpController->Update();
}

void CPadSimple::PerFrameUpdate(float)
{}

int CPadSimple::GetButtonState(unsigned i) const
{
    if (!mpController || i >= unsigned(Controller::kButtonCount))
        return 0;
    return mpController->Value(int(i)) != 0 ? 1 : 0;
}

float CPadSimple::GetAnalogValue(unsigned i) const
{
    // The bound keeps 14 + i below kButtonCount. Index 1 reads virtual button 15, and a value of
    // 127 there gives 1.0, -127 gives -1.0.
    if (!mpController || i >= unsigned(Controller::kButtonCount - 14))
        return 0.0f;
    return float(mpController->Value(int(14 + i))) / 127.0f;
}
