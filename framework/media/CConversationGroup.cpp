/*
 * Turns a level-stream record into a request to load a conversation file: the property list writes
 * the name into one static buffer, and the post-stuff step copies it, empties the buffer and hands
 * the copy to the conversation manager's queue.
 */
#include "framework/media/CConversationGroup.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/PlaceableClass.h"

#include <cstdio>

char CConversationGroup::sacGroupName[CConversationGroup::kNameSize] = {};

namespace {

Qorv::PropertyList sGroupList;

void* createNothing()
{
    return nullptr;
}

} // namespace

QORV_REGISTER_CLASS(CConversationGroup, createNothing, CConversationGroup::PostStuff)
QORV_REGISTER_PROPERTY_LIST_OF(CConversationGroup, sGroupList)

void CConversationGroup::InitPropertyList()
{
    sGroupList.AddNewStringPropertyAt("Conversation Group Name", sacGroupName, kNameSize);
}

bool CConversationGroup::PostStuff(void*)
{
    // The record is shared by every group: consume it now.
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", sacGroupName);
    // Emptied so that a following record without a name returns false instead of queueing this one
    // again.
    sacGroupName[0] = '\0';
    return name[0] && ConversationManager::QueueLoad(name);
}
