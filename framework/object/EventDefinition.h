#pragma once
// A named event that objects of one class announce. Each is a static object
// constructed with its class's runtime type info; numbers come from one
// program-wide counter, so no two events of any classes share a number. The
// numbers depend on the order of static construction: never hard-code them.
#include <cstdint>

class CRuntimeTypeInfo;

class EventDefinition
{
public:
    // The name is not copied. Links itself at the head of the class's event list.
    EventDefinition(const char* name, CRuntimeTypeInfo& classInfo);
    EventDefinition(const EventDefinition&) = delete;
    EventDefinition& operator=(const EventDefinition&) = delete;

    const char* GetName() const { return mpName; }
    uint32_t GetNumber() const { return muNumber; }
    const EventDefinition* GetNext() const { return mpNext; }

private:
    friend class CRuntimeTypeInfo;

    const char* mpName;
    uint32_t muNumber;
    EventDefinition* mpNext = nullptr;

    static uint32_t suNextNumber; // constant-initialised to 0
};
