/*
 * Links the blocks that an AI archetype names in level data and builds its actors from them. The
 * link step rejects an archetype whose AI block or figure is missing or of the wrong class, and
 * fills in a shared default behaviour where none is named. Making an actor looks up the AI block's
 * class in a static table of makers, falls back to CGameOidAIHuman, and then hands the blocks to
 * the new actor. Makers must therefore be registered before an actor that needs one is made.
 */
#include "game/ai/CAIArchetype.h"

#include <cassert>
#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockAISounds.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAIArchetype, CPropArchetype)
QORV_REGISTER_PROPERTY_LIST(CAIArchetype)

namespace {

// The link steps here treat a result other than 0 as failure; this is -1 seen as unsigned.
constexpr uint32_t kAIArchetypeLinkFailed = 0xFFFFFFFFu;

CParamBlockBehavior_Wander* spDefaultWander = nullptr;

} // namespace

CAIArchetype::SMaker CAIArchetype::saMakers[kMaxMakers] = {};
unsigned int CAIArchetype::suMakers = 0;

CAIArchetype::~CAIArchetype() = default;

// The table keeps registration order and does not look for duplicates: a class registered twice
// holds two entries and the first one answers. Register a subclass before its base class, or the
// base's maker is found first.
bool CAIArchetype::RegisterMaker(const CRuntimeTypeInfo& blockClass, Maker maker)
{
    // Makers are registered by code at start-up: a full table is a programming error.
    assert(suMakers < kMaxMakers);
    // With assert compiled out, this test still keeps the write inside the table. A null maker is
    // refused too, so null from _findMaker can only mean that nothing fits.
    if (!maker || suMakers >= kMaxMakers)
        return false;
    saMakers[suMakers++] = SMaker{&blockClass, maker};
    return true;
}

CAIArchetype::Maker CAIArchetype::_findMaker(CParamBlockAI_Base* block)
{
    for (unsigned int i = 0; i < suMakers; ++i)
        if (block->GetAs(saMakers[i].mpBlockClass))
            return saMakers[i].mpMake;
    return nullptr;
}

CParamBlockBehavior_Wander* CAIArchetype::GetDefaultBehaviorParams()
{
    // Made by the first caller; archetypes without a behaviour block then point at the same
    // object, so a change made through one shows in the others.
    if (!spDefaultWander)
        spDefaultWander = new CParamBlockBehavior_Wander();
    return spDefaultWander;
}

uint32_t CAIArchetype::_onLink()
{
    const uint32_t result = CPropArchetype::_onLink();
    if (result != 0)
        return result;
    if (auto* figure = ObjectReferenceAs<CAnimObjectArchetype>(mpVisualArchetype))
        figure->muFlags |= kAnimObjectFlagAI;
    // The linker has dropped a block of another class with its warning: what
    // is left is of the registered class, or null.
    if (!mpAIParams)
    {
        Qorv::Log::Warning("AI", "\"%s\": no \"Param Block AI Name\"", GetName());
        return kAIArchetypeLinkFailed;
    }
    // Every actor it makes is a human at heart and reads both without a test.
    if (!mpAIParams->GetAs(&CParamBlockAIHuman::s_ClassInfo))
    {
        Qorv::Log::Warning("AI", "\"%s\": \"Param Block AI Name\" names \"%s\", which is no %s", GetName(),
                           mpAIParams->GetDebugName(), CParamBlockAIHuman::s_ClassInfo.GetName());
        return kAIArchetypeLinkFailed;
    }
    if (!ObjectReferenceAs<CAnimObjectArchetype>(mpVisualArchetype))
    {
        Qorv::Log::Warning("AI", "\"%s\": \"Anim Object Archetype Name\" names \"%s\", which is no %s", GetName(),
                           mpVisualArchetype ? static_cast<CGameObject*>(mpVisualArchetype)->GetDebugName() : "nothing",
                           CAnimObjectArchetype::s_ClassInfo.GetName());
        return kAIArchetypeLinkFailed;
    }
    // Comes after the checks, so an archetype that fails to link does not create the shared block.
    if (!mpBehaviorParams)
        mpBehaviorParams = GetDefaultBehaviorParams();
    return 0;
}

CGameOidProp* CAIArchetype::_makeProp()
{
    if (!mpAIParams)
        return nullptr;
    CGameOidAI* actor = nullptr;
    // A null maker is no error: no registered class fits the block, and the plain human is made.
    if (Maker make = _findMaker(mpAIParams))
        actor = make();
    else
        actor = new CGameOidAIHuman();
    if (!actor)
        return nullptr;
    _initProp(actor);
    return actor;
}

void CAIArchetype::_initProp(CGameOidAI* actor)
{
    // The qualified name reaches the base class's set-up; an unqualified call would pick this same
    // method and recurse without end.
    CPropArchetype::_initProp(actor);
    actor->SetAIParameterBlock(mpAIParams);
    if (mpAISounds)
        actor->SetAISoundsParamBlock(mpAISounds);
    _initBehaviors(actor);
    actor->SetCombatBehaviors(mpCombatBehavior, mpGorboCombatBehavior, mpSaucerCombatBehavior);
}

void CAIArchetype::_initBehaviors(CGameOidAI* actor)
{
    // The default is set first, so the actor already holds it when GotoCustomBehaviorParams runs.
    if (mpBehaviorParams)
        actor->SetDefaultBehavior(mpBehaviorParams);
    if (mpInitialBehavior)
        actor->GotoCustomBehaviorParams(mpInitialBehavior);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAIArchetype::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CAIArchetype;
    // The AI block is declared with its base class, so _onLink has to narrow it to
    // CParamBlockAIHuman itself.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Param Block AI Name", offsetof(P, mpAIParams),
         CParamBlockAI_Base::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Param Block AI Sounds", offsetof(P, mpAISounds),
         CParamBlockAISounds::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Behavior Param Block", offsetof(P, mpBehaviorParams),
         CParamBlockBehavior::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Initial Behavior", offsetof(P, mpInitialBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Combat Behavior", offsetof(P, mpCombatBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Gorbo Combat Behavior", offsetof(P, mpGorboCombatBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Saucer Combat Behavior", offsetof(P, mpSaucerCombatBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
