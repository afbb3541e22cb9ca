/*
 * Chains properties through the list node each one carries, and uses the node's data pointer to
 * get back to the property. AddProperty relies on FindProperty to keep names unique.
 * GetFirstProperty and GetNextProperty share the single mpCursor, so two walks over the same list
 * cannot be nested.
 */
#include "engine/core/PropertyList.h"

#include <cstring>

#include "engine/core/ListNode.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyFactory.h"

namespace Qorv {

PropertyList::~PropertyList()
{
    Clear();
}

bool PropertyList::AddProperty(Property* property)
{
    if (!property || FindProperty(property->GetName()))
        return false;
    mList.PushBack(&property->GetListNode());
    return true;
}

Property* PropertyList::FindProperty(const char* name) const
{
    for (ListNode* node = mList.GetHead(); node; node = node->GetNext())
    {
        Property* property = static_cast<Property*>(node->GetData());
        // Names that first differ at character 32 count as equal, so AddProperty refuses the
        // second.
        if (std::strncmp(property->GetName(), name, kNameLength) == 0)
            return property;
    }
    return nullptr;
}

Property* PropertyList::GetFirstProperty()
{
    mpCursor = mList.GetHead();
    return mpCursor ? static_cast<Property*>(mpCursor->GetData()) : nullptr;
}

Property* PropertyList::GetNextProperty()
{
    if (mpCursor)
        mpCursor = mpCursor->GetNext();
    return mpCursor ? static_cast<Property*>(mpCursor->GetData()) : nullptr;
}

void PropertyList::Clear()
{
    // Dropped first, since it may point at a node whose property is about to be destroyed.
    mpCursor = nullptr;
    // The node is unlinked before its property is destroyed, because it belongs to that property.
    while (ListNode* node = mList.PopBack())
        PropertyFactory::DestroyProperty(static_cast<Property*>(node->GetData()));
}

} // namespace Qorv
