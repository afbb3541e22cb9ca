#include "game/ai/CAIArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/human/CGameOidAIHuman.h"

// Its records fill it through the prop archetype's list.
QORV_REGISTER_PLACEABLE(CAIArchetype, CPropArchetype)

CAIArchetype::~CAIArchetype() = default;

CGameOidProp* CAIArchetype::_makeProp()
{
    CGameOidAIHuman* human = new CGameOidAIHuman();
    if (human)
        _initProp(human);
    return human;
}
