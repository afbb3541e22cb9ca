/*
 * Ties an engine HUD element to the life of a placed object. The constructor makes the element,
 * the property list takes in the authored values, _onPostStuff scales the position, and _onInit
 * passes position and alignment on and adds the element, hidden, to its layer. Enabling and
 * disabling then switch visibility and updates together. The layer is given a plain pointer to an
 * element this object owns, so the destructor takes it off the layer before freeing it.
 */
#include "framework/hud/CHudElement.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/2d/Hud.h"
#include "engine/2d/HudElement.h"
#include "framework/hud/CHudManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudElement, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHudElement)
CHudElement::SInitData CHudElement::sInitData;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudElement::InitPropertyList()
{
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    // The positions are bound by address to the shared sInitData, while the enums below are bound
    // by offset to the object itself. A position therefore reaches the object only through
    // _onPostStuff.
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "X Position", &sInitData.mfX);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Y Position", &sInitData.mfY);
    // 0 left, 1 centre, 2 right; 0 bottom, 1 centre, 2 top.
    sPropertyList.AddNewEnumProperty("X Alignment", offsetof(CHudElement, miXAlignment),
                                     Qorv::PropertyValues::Range(0, 2));
    sPropertyList.AddNewEnumProperty("Y Alignment", offsetof(CHudElement, miYAlignment),
                                     Qorv::PropertyValues::Range(0, 2));
    sPropertyList.AddNewEnumProperty("HUD Layer", offsetof(CHudElement, miLayer), Qorv::PropertyValues::Range(0, 1));
}
#pragma GCC diagnostic pop

CHudElement::CHudElement() : mpHudElement(new Qorv::HudElement())
{}

CHudElement::~CHudElement()
{
    // An object can be destroyed while still enabled, so it leaves the update manager here as well
    // as in _onDisable.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (!mpHudElement)
        return;
    mpHudElement->Shutdown();
    if (Qorv::Hud* hud = CHudManager::Instance().GetHud(static_cast<CHudManager::EHudLayer>(GetLayer())))
        hud->RemoveElement(mpHudElement.get());
    mpHudElement.reset();
}

void CHudElement::SetPosition(float x, float y)
{
    mfX = x;
    mfY = y;
    if (mpHudElement)
        mpHudElement->SetPosition(x, y);
}

// The shared record keeps the authored values: an element that leaves a position out
// inherits its predecessor's logical value and scales it once.
uint32_t CHudElement::_onPostStuff()
{
    float scaleX, scaleY;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    // With an authored X of 100 and a scale of 2, mfX becomes 200 and sInitData.mfX stays 100, so
    // a following element that leaves X out also gets 200, not 400.
    mfX = sInitData.mfX * scaleX;
    mfY = sInitData.mfY * scaleY;
    return CNamedObject::_onPostStuff();
}

uint32_t CHudElement::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    if (!mpHudElement)
        return static_cast<uint32_t>(-1);
    // Corrects the stored value before it is used, so the destructor later looks for the element
    // on the same layer it was added to.
    if (miLayer != CHudManager::kLayer0 && miLayer != CHudManager::kLayer1)
    {
        Qorv::Log::Warning("CHudElement", "\"%s\": HUD layer %d is not 0 or 1; using layer 0", GetName(), miLayer);
        miLayer = CHudManager::kLayer0;
    }
    mpHudElement->SetPosition(mfX, mfY);
    mpHudElement->SetAlignment(static_cast<unsigned>(miXAlignment), static_cast<unsigned>(miYAlignment));
    // A layer that was never made has no HUD; the element then joins none and initialising still
    // succeeds.
    if (Qorv::Hud* hud = CHudManager::Instance().GetHud(static_cast<CHudManager::EHudLayer>(miLayer)))
        hud->AddElement(mpHudElement.get());
    mpHudElement->Hide();
    return 0;
}

void CHudElement::_onEnable()
{
    CNamedObject::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    if (mpHudElement)
        mpHudElement->Show();
}

void CHudElement::_onDisable()
{
    if (mpHudElement)
        mpHudElement->Hide();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
