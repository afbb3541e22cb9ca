/*
 * Ties one engine HUD element to the life of a named object: the constructor allocates it and the
 * destructor frees it. Nothing here makes the element visible or activates updates.
 */
#include "framework/CHudElement.h"

#include "engine/gui/HudElement.h"
#include "framework/CRuntimeTypeInfo.h"
#include "framework/CUpdateManager.h"

CRuntimeTypeInfo CHudElement::s_ClassInfo("CHudElement");

CHudElement::CHudElement() : mpHudElement(new Qorv::HudElement())
{
}

CHudElement::~CHudElement()
{
    // The update manager may not exist when the object dies, so a null current manager is skipped.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    delete mpHudElement;
}

const CRuntimeTypeInfo* CHudElement::GetClassID() const
{
    return &s_ClassInfo;
}

void* CHudElement::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

uint32_t CHudElement::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // Zero means success, so a missing element is reported as a non-zero result.
    if (!mpHudElement)
        return static_cast<uint32_t>(-1);
    mpHudElement->SetVisible(false);
    return 0;
}

void CHudElement::_onDisable()
{
    if (mpHudElement)
        mpHudElement->SetVisible(false);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
