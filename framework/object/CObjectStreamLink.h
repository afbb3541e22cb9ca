#pragma once
// What the object model asks of the level-stream loader and its level-scope
// registries: the record being loaded, instance-reference linking, attachment
// lists and the init-struct registry. Every call is safe outside a load: the
// registries then answer nothing (no attachments, no saved struct), and the
// record is the last one read.
#include <cstdint>

class CGameObject;

class CObjectStreamLink
{
public:
    // Unique id and instance name of the object record being loaded.
    static uint64_t GetCurrentId();
    static const char* GetCurrentName();

    // Resolves the object's instance-reference properties. False on failure.
    static bool LinkObject(CGameObject* object);

    // Objects attached to the object with that unique id in the level data; the list holds the
    // ones that resolve to live objects, the rest of out is set to null.
    static int GetAttachedCount(uint64_t id);
    static int GetAttachedList(uint64_t id, void** out, int capacity);

    // Keeps a copy of size bytes of structure for owner until its initialisation.
    static bool RegisterInitStruct(void* owner, void* structure, unsigned int size);
    // Copies the kept bytes back; false (structure unchanged) when none were kept.
    static bool RestoreInitStruct(void* owner, void* structure, unsigned int size);
};
