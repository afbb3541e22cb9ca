/*
 * Puts a placed hint into the popup hint registry and takes it out again, and describes the hint's
 * data fields to the property system. Linking adds the object to PopupHintSystem and the
 * destructor removes it, so the registry's pointer is dropped before the memory goes. The trigger
 * and goal tests answer no here; subclasses override them to start or finish a hint by themselves.
 */
#include "game/hud/CPopupHint.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/PopupHintSystem.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPopupHint, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CPopupHint)

CPopupHint::~CPopupHint()
{
    // A hint destroyed before it linked comes here too, so _removeHint has to accept one that was
    // never added.
    PopupHintSystem::_removeHint(this);
}

// Answering false means a subclass that reports a trigger but does not override this test still
// waits for a script.
bool CPopupHint::TriggerHint(float)
{
    return false;
}

bool CPopupHint::OnHintUpdate(float)
{
    return false;
}

uint32_t CPopupHint::_onLink()
{
    PopupHintSystem::_addHint(this);
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPopupHint::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // The capacity equals the array size, 33, leaving room for 32 characters and the terminator.
    if (Qorv::Property* p =
            l.AddNewProperty(Qorv::StringProperty::kTypeId, "Stringtable Handle", offsetof(CPopupHint, macStringTag)))
        static_cast<Qorv::StringProperty*>(p)->SetCapacity(kTagSize);
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Redisplay Cooldown", offsetof(CPopupHint, mfRedisplayCooldown));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Min Display Time Override",
                     offsetof(CPopupHint, mfMinDisplayTimeOverride));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Critical Hint", offsetof(CPopupHint, mbCritical));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Critical Hint OnceOnly", offsetof(CPopupHint, mbCriticalOnceOnly));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Single Per Avatar Session",
                     offsetof(CPopupHint, mbSinglePerAvatarSession));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Should Always Display", offsetof(CPopupHint, mbAlwaysDisplay));
    if (!l.AllAdded())
        Qorv::Log::Warning("CPopupHint", "a property type is not registered or a name repeats; not all "
                                         "properties are read");
}
#pragma GCC diagnostic pop
