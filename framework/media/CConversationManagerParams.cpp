/*
 * Loads default duck ratios for an object and registers that object with the conversation manager.
 * The properties are bound to one static scratch array, not to the object, so the steps must run
 * in order: the constructor resets the scratch to 1, the loader fills it, _onPostStuff copies it
 * into the object before another is constructed, and _onInit hands the object to the manager,
 * which is told again on destruction.
 */
#include "framework/media/CConversationManagerParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

namespace {

// The ratios of the object being loaded, consumed by its post-stuff step.
float safScratch[CConversationManagerParams::kCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
Qorv::PropertyList sParamsList;

// The position is the category number: "Music" fills scratch entry 2, which GetRatio(2) returns
// later, so reordering the names reassigns the ratios.
const char* const kRatioNames[CConversationManagerParams::kCategoryCount] = {"GUI", "Effects (Positional)", "Music",
                                                                             "Voice", "Effects (Non-positional)"};

} // namespace

QORV_REGISTER_PLACEABLE(CConversationManagerParams, CGameObject)
QORV_SHARED_DEFINITION(CConversationManagerParams)
QORV_REGISTER_PROPERTY_LIST_OF(CConversationManagerParams, sParamsList)

void CConversationManagerParams::InitPropertyList()
{
    for (unsigned int i = 0; i < kCategoryCount; ++i)
    {
        bool created = false;
        sParamsList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, kRatioNames[i], &safScratch[i], &created);
        if (!created)
            return;
    }
}

CConversationManagerParams::CConversationManagerParams()
{
    for (unsigned int i = 0; i < kCategoryCount; ++i)
    {
        mafRatio[i] = 1.0f;
        // Without this reset, a ratio missing from the object's record would keep the value loaded
        // for the previous object.
        safScratch[i] = 1.0f;
    }
}

CConversationManagerParams::~CConversationManagerParams()
{
    ConversationManager::ForgetParams(this);
}

void CConversationManagerParams::SetRatio(unsigned int category, float ratio)
{
    if (category < kCategoryCount)
        mafRatio[category] = ratio;
}

uint32_t CConversationManagerParams::_onPostStuff()
{
    const uint32_t result = CGameObject::_onPostStuff();
    if (result != 0)
        return result;
    for (unsigned int i = 0; i < kCategoryCount; ++i)
        mafRatio[i] = safScratch[i];
    return 0;
}

uint32_t CConversationManagerParams::_onInit()
{
    const uint32_t result = CGameObject::_onInit();
    if (result != 0)
        return result;
    ConversationManager::SetParams(this);
    return 0;
}
