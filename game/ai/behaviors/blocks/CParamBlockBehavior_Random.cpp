/*
 * Makes a behaviour by drawing a random number and passing the request on to one of two other
 * blocks. The link step first turns both references into behaviour blocks or null, and
 * MakeBehavior relies on that when it calls through them.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Random.h"

#include <cstddef>

#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Random, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Random)

CParamBlockBehavior_Random::~CParamBlockBehavior_Random() = default;

B_Base* CParamBlockBehavior_Random::MakeBehavior() const
{
    // The draw is made anew on each call, so one block can give different behaviours. With a
    // chance of 0.3, a draw of 0.2 takes choice 1, while 0.3 itself takes choice 2 because the
    // comparison is strict.
    const float r = Qorv::frand(1.0f);
    const CParamBlockBehavior* chosen = r < mfChoice1Chance ? mpChoice1 : mpChoice2;
    return chosen ? chosen->MakeBehavior() : nullptr;
}

uint32_t CParamBlockBehavior_Random::_onLink()
{
    const uint32_t result = CParamBlockBehavior::_onLink();
    if (result != 0)
        return result;
    CParamBlockBehavior** choices[2] = {&mpChoice1, &mpChoice2};
    for (int i = 0; i < 2; ++i)
    {
        // The old pointer is kept so that a reference of the wrong class, which becomes null on
        // the next line, can be told from one never set; only the former is logged.
        CParamBlockBehavior* named = *choices[i];
        *choices[i] = ObjectReferenceAs<CParamBlockBehavior>(named);
        if (named && !*choices[i])
            Qorv::Log::Warning("AI", "\"%s\": \"Choice %d\" is not a behaviour block; it makes no behaviour", GetName(),
                               i + 1);
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Random::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Random;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Choice 1 Chance", offsetof(P, mfChoice1Chance)},
        {Qorv::kPropertyTypeInstance, "Choice 1", offsetof(P, mpChoice1), CParamBlockBehavior::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Choice 2", offsetof(P, mpChoice2), CParamBlockBehavior::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
    sPropertyList.SetRange("Choice 1 Chance", 0.0, 1.0);
}
#pragma GCC diagnostic pop
