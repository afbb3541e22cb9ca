/*
 * Numbers each event from a shared counter as it is constructed, then adds it to its class's list.
 */
#include "framework/object/EventDefinition.h"

#include "framework/object/CRuntimeTypeInfo.h"

uint32_t EventDefinition::suNextNumber = 0;

EventDefinition::EventDefinition(const char* name, CRuntimeTypeInfo& classInfo)
    : mpName(name ? name : ""), muNumber(suNextNumber++)
{
    classInfo.AddEvent(*this);
}
