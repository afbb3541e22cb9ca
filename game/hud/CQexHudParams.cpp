/*
 * Holds one set of HUD tuning values that a placed object loads from its stream. InitPropertyList
 * ties each label to the byte offset of a field. _onPostStuff then turns the two turn rates into
 * radians, and _onLink looks up the hint window of each player slot for GetHintTextWindow. The
 * first object constructed claims spInstance and keeps it until it is destroyed.
 */
#include "game/hud/CQexHudParams.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/QEXHudCommon.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CQexHudParams, CNamedObject)
QORV_SHARED_DEFINITION(CQexHudParams)
QORV_REGISTER_PROPERTY_LIST(CQexHudParams)

CQexHudParams* CQexHudParams::spInstance = nullptr;

namespace {

constexpr float kHudDegreesToRadians = 0.01745329f;

} // namespace

CQexHudParams::CQexHudParams()
{
    // A second object leaves the pointer alone, so readers of spInstance don't switch values while
    // the first one lives.
    if (!spInstance)
        spInstance = this;
}

CQexHudParams::~CQexHudParams()
{
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CQexHudParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Converts in place, so it must run once per load: 90 degrees per second becomes about 1.5708,
    // and a second pass would shrink that to about 0.0274. When the base step fails, the early
    // return above leaves both rates in degrees.
    mfTargetRetBackgrndRotSpd *= kHudDegreesToRadians;
    mfBrainBattleRetBackgrndRotSpd *= kHudDegreesToRadians;
    return 0;
}

uint32_t CQexHudParams::_onLink()
{
    // Until this has run, GetHintTextWindow returns null for both slots.
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        mapHintTextWindows[slot] = QEXHudCommon::GetInstance<CTextWindow>(slot, macHintTextWindowName);
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CQexHudParams::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // AddNewProperty gets the field as a plain byte offset, so a label paired with the wrong field
    // would still compile.
    const auto floatAt = [](const char* label, std::size_t offset) {
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, label, static_cast<unsigned int>(offset));
    };
    floatAt("Target Ret Backgrnd Rot Spd", offsetof(CQexHudParams, mfTargetRetBackgrndRotSpd));
    floatAt("Brain Battle Ret Backgrnd Rot Spd", offsetof(CQexHudParams, mfBrainBattleRetBackgrndRotSpd));
    floatAt("Recovery Zone Width", offsetof(CQexHudParams, mfRecoveryZoneWidth));
    floatAt("Recovery Zone Height", offsetof(CQexHudParams, mfRecoveryZoneHeight));
    // The result can be null, hence the test before the capacity is set. The capacity is the whole
    // array of 33, which is 32 characters and the terminator.
    if (Qorv::Property* p = l.AddNewProperty(Qorv::StringProperty::kTypeId, "Hint TextWindow Name",
                                             offsetof(CQexHudParams, macHintTextWindowName)))
        static_cast<Qorv::StringProperty*>(p)->SetCapacity(kHintNameSize);
    floatAt("Weapon Meter Time To Progress", offsetof(CQexHudParams, mfWeaponMeterTimeToProgress));
    if (!l.AllAdded())
        Qorv::Log::Warning("CQexHudParams", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
}
#pragma GCC diagnostic pop
