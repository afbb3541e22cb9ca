/*
 * Turns the properties read for one archetype into that archetype's own fade settings. The
 * property list points at statics shared by the whole class, so _onPostStuff copies them into
 * mFadeParams and resets them before the next archetype is read. Archetypes therefore have to be
 * read and finished one at a time. The remaining methods make visuals through the subclass's
 * MakeVisual or look up a registered object by name.
 */
#include "framework/visual/CVisualArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualObject.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CVisualArchetype)
QORV_SHARED_DEFINITION(CVisualArchetype)
QORV_DEFINE_GETAS(CVisualArchetype, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CVisualArchetype)
bool CVisualArchetype::sbUseObjectSizeRatio = false;
bool CVisualArchetype::sbDisableFade = false;
bool CVisualArchetype::sbDisableCull = false;
float CVisualArchetype::sfFadeDistance = 0.0f;
float CVisualArchetype::sfCullDistance = 0.0f;

namespace {

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    // The cast is needed because the bit operators promote to int. Clearing bit 0x40 in 0xC0
    // leaves 0x80, so the other flags survive.
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

} // namespace

CVisualArchetype::~CVisualArchetype() = default;

void CVisualArchetype::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Use Object Size Ratio", &sbUseObjectSizeRatio);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Disable Fade", &sbDisableFade);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Fade Distance", &sfFadeDistance);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Disable Cull", &sbDisableCull);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Cull Distance", &sfCullDistance);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CVisualArchetype", "a property type is not registered or a name repeats; not all "
                                               "properties are read");
}

CLocatable* CVisualArchetype::MakeLocatable()
{
    return MakeVisual();
}

CVisualObject* CVisualArchetype::MakeVisualObject()
{
    CVisual* visual = MakeVisual();
    if (!visual)
        return nullptr;
    // The object owns the visual once it is constructed. If there is no object, the visual still
    // belongs to this method and has to be destroyed here.
    CVisualObject* object = new CVisualObject(visual);
    if (!object)
        CVisual::DestroyObject(visual);
    return object;
}

CNamedObject* CVisualArchetype::GetArchetype(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    // A missing registry and a null name both give null, the same answer as an unknown name, so
    // callers need just one check.
    return registry && name ? registry->GetObjectByName(name) : nullptr;
}

uint32_t CVisualArchetype::_onPostStuff()
{
    // The base class goes first, and its nonzero result is returned unchanged, before any setting
    // is copied.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Each flag is written whether on or off, so a bit already in muFlags cannot outlive a
    // property that reads false.
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagUseObjectSizeRatio, sbUseObjectSizeRatio);
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagDisableFade, sbDisableFade);
    SetBit(mFadeParams.muFlags, FadeObjectParams::kFlagDisableCull, sbDisableCull);
    mFadeParams.mfFadeDistance = sfFadeDistance;
    mFadeParams.mfCullDistance = sfCullDistance;
    // Consumed: the next archetype read starts from the defaults.
    sbUseObjectSizeRatio = sbDisableFade = sbDisableCull = false;
    sfFadeDistance = sfCullDistance = 0.0f;
    return 0;
}
