/*
 * Owns an engine effect definition from construction to destruction and makes the visuals that
 * play it. The constructor takes the definition from the effects manager, so the manager must
 * exist before an archetype is made. Loaded properties are then checked and passed on in _onLink,
 * and RegisterDefinitionName supplies the id with which CEffect starts its instances.
 */
#include "framework/effect/CEffectArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CEffectArchetype)
QORV_DEFINE_GETAS(CEffectArchetype, CVisualArchetype)
QORV_REGISTER_PROPERTY_LIST(CEffectArchetype)

namespace {

constexpr int kSoundTypeFireAndForget = 0;

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CEffectArchetype::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Is Instanciable",
                                 offsetof(CEffectArchetype, mbIsInstanciable));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Emitter Sound",
                                 offsetof(CEffectArchetype, mpEmitterSound));
    // Set after the property has been added, since it is found again by its name.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Emitter Sound",
                                                 CSoundArchetype::s_ClassInfo.GetName());
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CEffectArchetype", "a property type is not registered or a name repeats; not all "
                                               "properties are read");
}
#pragma GCC diagnostic pop

CEffectArchetype::CEffectArchetype()
{
    mFadeParams = FadeObjectParams();
    if (Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance())
        mpEffectDefinition = manager->AllocateEffectDef();
    // Construction still completes without a definition, so the other methods test the pointer
    // before using it.
    if (!mpEffectDefinition)
        Qorv::Log::Error("CEffectArchetype", "no effect definition could be had");
}

CEffectArchetype::~CEffectArchetype()
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    // The definition goes back to the manager it came from; if the manager is already gone,
    // nothing is freed here.
    if (manager && mpEffectDefinition)
        manager->FreeEffectDef(mpEffectDefinition);
}

CVisual* CEffectArchetype::MakeVisual() const
{
    CEffect* effect = new CEffect();
    // The effect keeps a pointer to this archetype, not a copy, so the archetype must outlive the
    // effects it makes.
    if (effect)
        effect->Init(*this);
    return effect;
}

void CEffectArchetype::RegisterDefinitionName()
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (!mpEffectDefinition || !manager)
        return;
    // The name has to be set before the next line, which looks the id up by the definition's name.
    // On the early return above, miEffectId keeps its previous value, initially 0.
    mpEffectDefinition->SetName(GetName());
    miEffectId = manager->GetEffectID(mpEffectDefinition->GetName());
}

uint32_t CEffectArchetype::_onLink()
{
    // The base class links first, and its failure code is passed on unchanged before anything here
    // is touched.
    const uint32_t result = CVisualArchetype::_onLink();
    if (result != 0)
        return result;
    if (Qorv::EffectComponent* first = mpEffectDefinition ? mpEffectDefinition->GetComponent(0) : nullptr)
        first->mCommon.mbSharedSystem = mbIsInstanciable ? 1 : 0;
    // Level data may name an object of any class: only a sound archetype counts.
    mpEmitterSound = ObjectReferenceAs<CSoundArchetype>(mpEmitterSound);
    // Tested after the conversion above, because miSoundType may be read only from a real sound
    // archetype. Having no sound at all is accepted.
    if (mpEmitterSound && mpEmitterSound->miSoundType == kSoundTypeFireAndForget)
    {
        Qorv::Log::Warning("CEffectArchetype", "\"%s\": its emitter sound is a fire-and-forget sound", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}
