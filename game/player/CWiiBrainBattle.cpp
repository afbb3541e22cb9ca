/*
 * Registers the brain battle's tuning block with the property system, so that level data can fill
 * its fields by label, and narrows the loaded references to their expected classes at link time.
 * InitPropertyList ties each label to a byte offset in the object, and _onLink then works on the
 * filled fields. The battle's own methods record their calls and change nothing in the battle.
 */
#include "game/player/CWiiBrainBattle.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/system/CallTrace.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/player/CVibration.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CWiiBrainBattleParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CWiiBrainBattleParams)

CWiiBrainBattleParams::~CWiiBrainBattleParams() = default;

uint32_t CWiiBrainBattleParams::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    // A nonzero result from the base is handed on at once, and the references stay as they were
    // loaded.
    if (result != 0)
        return result;
    // The property type says only that a field holds an instance, so level data can name an object
    // of another class. Each line converts a field in place before other code uses it as its
    // declared type: a sound given as "Target Hit Vib." is not kept as a CVibration.
    mpTargetMeshTransmogrify = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshTransmogrify);
    mpTargetMeshHypnotize = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshHypnotize);
    mpTargetMeshBodysnatch = ObjectReferenceAs<CMeshArchetype>(mpTargetMeshBodysnatch);
    mpTargetDestructionEffect = ObjectReferenceAs<CEffectArchetype>(mpTargetDestructionEffect);
    mpLoopSound = ObjectReferenceAs<CSoundArchetype>(mpLoopSound);
    mpTargetDestructionSound = ObjectReferenceAs<CSoundArchetype>(mpTargetDestructionSound);
    mpTargetMissSound = ObjectReferenceAs<CSoundArchetype>(mpTargetMissSound);
    mpTargetHitVib = ObjectReferenceAs<CVibration>(mpTargetHitVib);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CWiiBrainBattleParams::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Needs no capture because sPropertyList is static.
    auto instanceAt = [](const char* name, size_t offset) {
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, name, static_cast<unsigned int>(offset));
    };
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Target Radius", offsetof(CWiiBrainBattleParams, mfTargetRadius));
    instanceAt("Target Mesh Arch- Transmogrify", offsetof(CWiiBrainBattleParams, mpTargetMeshTransmogrify));
    instanceAt("Target Mesh Arch- Hypnotize", offsetof(CWiiBrainBattleParams, mpTargetMeshHypnotize));
    instanceAt("Target Mesh Arch- Bodysnatch", offsetof(CWiiBrainBattleParams, mpTargetMeshBodysnatch));
    instanceAt("Effect Arch- Target Destruction", offsetof(CWiiBrainBattleParams, mpTargetDestructionEffect));
    instanceAt("Sound Arch- Brain Battle Loop", offsetof(CWiiBrainBattleParams, mpLoopSound));
    instanceAt("Sound Arch- Target Destruction", offsetof(CWiiBrainBattleParams, mpTargetDestructionSound));
    instanceAt("Sound Arch- Target Miss", offsetof(CWiiBrainBattleParams, mpTargetMissSound));
    instanceAt("Target Hit Vib.", offsetof(CWiiBrainBattleParams, mpTargetHitVib));
    // Tested once after the last property, so one warning covers however many failed.
    if (!l.AllAdded())
        Qorv::Log::Warning("CWiiBrainBattleParams", "a property type is not registered or a name repeats; not all "
                                                    "properties are read");
}
#pragma GCC diagnostic pop

void CWiiBrainBattle::Engage(const CGameOidProp*, int ability)
{
    Qorv::CallTrace::Record("CWiiBrainBattle::Engage", ability);
}

void CWiiBrainBattle::Disengage()
{
    Qorv::CallTrace::Record("CWiiBrainBattle::Disengage");
    // Shared by all battles: the message appears once per run, while the trace above records each
    // call.
    static bool sbLogged = false;
    if (!sbLogged)
        Qorv::Log::Debug("BrainBattle", "Disengage: the brain battle is not played yet");
    sbLogged = true;
}
