#pragma once
// One static registrant per class with properties: it names the class's
// property list and the function that fills it. Registrants chain themselves
// during static initialisation; the newest is the head of the chain.
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

class PropertyList;

class PropertyListRegistrant
{
public:
    using InitFn = void (*)();

    // Copies the name (31 characters kept) and links this registrant at the head of the chain.
    // owner is an opaque tag of the class whose objects the list's offsets describe, checked
    // against the object's class when a record names the list; null lets any object use it.
    PropertyListRegistrant(const char* name, InitFn init, PropertyList* list, const void* owner = nullptr);
    PropertyListRegistrant(const PropertyListRegistrant&) = delete;
    PropertyListRegistrant& operator=(const PropertyListRegistrant&) = delete;

    const char* GetName() const { return macName; }
    InitFn GetInitFunction() const { return mpInit; }
    PropertyList* GetList() const { return mpList; }
    const void* GetOwner() const { return mpOwner; }
    void SetNextRegistrant(PropertyListRegistrant* next) { mpNext = next; }
    PropertyListRegistrant* GetNextRegistrant() const { return mpNext; }

private:
    char macName[PropertyStream::kNameFieldSize];
    InitFn mpInit;
    PropertyList* mpList;
    const void* mpOwner;
    PropertyListRegistrant* mpNext = nullptr;
};

} // namespace Qorv
