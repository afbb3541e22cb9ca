#include "framework/media/CConversationGroup.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/media/ConversationManager.h"

#include <cstdio>

char CConversationGroup::sacGroupName[CConversationGroup::kNameSize] = {};

namespace {

Qorv::PropertyList sGroupList;

void* createNothing()
{
    return nullptr;
}

} // namespace

Qorv::PropertyObjectFactory::ClassInfo CConversationGroup_ClassInfo("CConversationGroup", createNothing,
                                                                    CConversationGroup::PostStuff);
Qorv::PropertyListRegistrant CConversationGroup_Registrant("CConversationGroup", CConversationGroup::InitPropertyList,
                                                           &sGroupList);

void CConversationGroup::InitPropertyList()
{
    sGroupList.AddNewStringPropertyAt("Conversation Group Name", sacGroupName, kNameSize);
}

bool CConversationGroup::PostStuff(void*)
{
    // The record is shared by every group: consume it now.
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", sacGroupName);
    sacGroupName[0] = '\0';
    return name[0] && ConversationManager::QueueLoad(name);
}
