/*
 * Builds one effect definition out of the components of the attached archetypes. The definition
 * gets its name in _onPostStuff and is filled in _onLink, which first collects and checks the
 * attached objects and only then writes the slots. A failed check therefore leaves the definition
 * as it was.
 */
#include "framework/effect/CCompositeEffectArchetype.h"

#include <vector>

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCompositeEffectArchetype, CEffectArchetype)

CCompositeEffectArchetype::~CCompositeEffectArchetype() = default;

uint32_t CCompositeEffectArchetype::_onPostStuff()
{
    // Names CVisualArchetype directly, so a step of CEffectArchetype's own would not run here;
    // this class fills its definition at link time instead.
    if (CVisualArchetype::_onPostStuff() != 0)
        return static_cast<uint32_t>(-1);
    RegisterDefinitionName();
    return 0;
}

uint32_t CCompositeEffectArchetype::_onLink()
{
    const uint32_t result = CEffectArchetype::_onLink();
    if (result != 0)
        return result;
    if (!mpEffectDefinition)
        return static_cast<uint32_t>(-1);
    const int count = CGameObject::GetAttachedCount(GetUniqueID());
    std::vector<void*> attached(count > 0 ? static_cast<size_t>(count) : 0u, nullptr);
    // The count sizes the buffer and is passed on as its limit; the loop then trusts only the
    // number really listed.
    const int listed = count > 0 ? CGameObject::GetAttachedList(GetUniqueID(), attached.data(), count) : 0;
    std::vector<const CEffectArchetype*> kept;
    for (int i = 0; i < listed; ++i)
    {
        // Unresolved entries and objects of other kinds are not effects.
        const CEffectArchetype* archetype = ObjectReferenceAs<CEffectArchetype>(attached[static_cast<size_t>(i)]);
        if (!archetype)
            continue;
        // A composite may hold several components, but the copy below takes just component 0, so
        // nesting one would lose the rest.
        if (ObjectReferenceAs<CCompositeEffectArchetype>(attached[static_cast<size_t>(i)]))
        {
            Qorv::Log::Warning("CCompositeEffectArchetype", "\"%s\": a composite is attached to it", GetName());
            return static_cast<uint32_t>(-1);
        }
        const Qorv::EffectDefinition* definition = archetype->GetEffectDefinition();
        if (!definition || definition->GetComponentCount() == 0)
        {
            Qorv::Log::Warning("CCompositeEffectArchetype", "\"%s\": attached \"%s\" has no effect", GetName(),
                               archetype->GetName());
            return static_cast<uint32_t>(-1);
        }
        // Skipped entries leave no gap: a list of effect A, an unresolved entry and effect B fills
        // slot 0 with A and slot 1 with B.
        kept.push_back(archetype);
    }
    // With nothing kept, a refused count of 0 is not an error: an empty composite still links.
    if (!mpEffectDefinition->SetComponentCount(static_cast<unsigned int>(kept.size())))
        return kept.empty() ? 0 : static_cast<uint32_t>(-1);
    for (unsigned int slot = 0; slot < kept.size(); ++slot)
    {
        // Every kind kept here has exactly one component: the slot shares it.
        Qorv::EffectComponent* shared = kept[slot]->GetEffectDefinition()->GetComponent(0);
        mpEffectDefinition->SetComponent(slot, shared);
    }
    return 0;
}
