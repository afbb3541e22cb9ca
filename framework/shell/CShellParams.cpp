/*
 * Loads one class-wide font name from the property list and, once the base post step has
 * succeeded, hands it to the shell manager as the default font for menus without an override.
 */
#include "framework/shell/CShellParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/shell/Manager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

QORV_REGISTER_PLACEABLE(CShellParams, CGameObject)
QORV_SHARED_DEFINITION(CShellParams)
QORV_REGISTER_PROPERTY_LIST(CShellParams)

char CShellParams::sacDefaultFont[32] = {};

void CShellParams::InitPropertyList()
{
    sPropertyList.AddNewStringPropertyAt("Default Shell Font", sacDefaultFont, sizeof sacDefaultFont);
}

uint32_t CShellParams::_onPostStuff()
{
    const uint32_t result = CGameObject::_onPostStuff();
    // After a failed base step the manager's default font stays as it was.
    if (result == 0)
        Qorv::Shell::Manager::InitDefaultFont(sacDefaultFont);
    return result;
}
