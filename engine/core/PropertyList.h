#pragma once
// The properties of one class, in the order the class declared them. Names are
// unique within a list, compared in their first 31 characters. The list owns
// its properties and destroys them through the factory.
#include "engine/core/InlineList.h"

namespace Qorv {

class ListNode;
class Property;

class PropertyList
{
public:
    // Names compare in this many characters (fields in files are 32 bytes).
    static constexpr unsigned int kNameLength = 31;

    PropertyList() = default;
    ~PropertyList(); // Clear
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    // Appends at the tail; false (and the list unchanged) when a property of the same name is
    // already in the list. A rejected property stays with the caller.
    bool AddProperty(Property* property);
    // The first property from the head whose name matches in 31 characters, else null.
    Property* FindProperty(const char* name) const;
    // Cursor iteration in list order; null after the last and on an empty list.
    Property* GetFirstProperty();
    Property* GetNextProperty();
    unsigned int GetCount() const { return mList.GetCount(); }
    // Destroys every property, from the tail.
    void Clear();

private:
    InlineList mList;
    ListNode* mpCursor = nullptr;
};

} // namespace Qorv
