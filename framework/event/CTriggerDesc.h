#pragma once
// A named action that scripts fire on one object or on every member of a
// group ("UserEnable", "Despawn", ...). Descriptions are static objects; each
// registers itself by name in one table of 32 buckets with room for 100.
#include "framework/event/Event.h"

#include <cstdint>

class CRuntimeTypeInfo;

class CTriggerDesc
{
public:
    static constexpr uint32_t kBuckets = 32;
    static constexpr uint32_t kMaxDescriptions = 100;

    // Nothing is copied. A name already in the table keeps its first description; a full
    // table is logged and the description stays unfindable.
    CTriggerDesc(const char* name, Qorv::EventHandler handler, const CRuntimeTypeInfo* classInfo);
    CTriggerDesc(const CTriggerDesc&) = delete;
    CTriggerDesc& operator=(const CTriggerDesc&) = delete;

    // The description registered under name (exact, case-sensitive), or null.
    static CTriggerDesc* GetTrigger(const char* name);
    // Bucket of a name: the low 5 bits of the object-registry hash.
    static uint32_t BucketOf(const char* name);

    // Fires the trigger on object when it answers GetAs for the description's class; else
    // nothing happens. The handler gets a plain event (tag 0, no sender). True when it ran.
    template <class T>
    bool FireOn(T* object)
    {
        void* target = object ? object->GetAs(mpClassInfo) : nullptr;
        return _fire(target);
    }

    const char* mpName;
    Qorv::EventHandler mpHandler;
    const CRuntimeTypeInfo* mpClassInfo;

private:
    bool _fire(void* target);
};
