#pragma once
// An animation of shader-data fields by property name: a looping
// single-float animation whose result i is stored, every update, into the
// float that map entry i names ("Texture.offset.offsetU" and its kin).
// Targets are resolved once to raw addresses, so an update is one evaluation
// and one store per entry. Reference counted; main thread only.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cstdint>

namespace Qorv {

class Animation;
class AnimPlayState;
class AnimPose;
class PropertyList;
class SerialData;
class Status;

struct PropertyAnimMapEntry
{
    static constexpr unsigned int kNameSize = 32; // 31 characters and the terminator

    PropertyAnimMapEntry() { macName[0] = '\0'; }

    char macName[kNameSize];
    float* mpTarget = nullptr; // none until resolved
};

class PropertyAnim
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr unsigned int kNameSize = PropertyAnimMapEntry::kNameSize;

    PropertyAnim(const PropertyAnim&) = delete;
    PropertyAnim& operator=(const PropertyAnim&) = delete;

    // A new property animation with one reference, its own play state and
    // single-float pose; null when memory runs out.
    static PropertyAnim* Create();
    // A new one sharing source's animation, with its own play position (at
    // 0), a time scale of 1 and unresolved targets.
    static PropertyAnim* Clone(const PropertyAnim* source);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    // A map of count unnamed entries; an earlier map is released.
    bool AllocateMap(unsigned int count);
    void FreeMap();
    void SetMapEntry(unsigned int index, const char* name);
    const PropertyAnimMapEntry& GetMapEntry(unsigned int index) const { return mpMap[index]; }
    unsigned int GetNumEntries() const { return muEntryCount; }

    // Binds each entry to the float of object that list's property of its
    // name describes; entries the list lacks keep their target.
    void ResolveMap(void* object, PropertyList* list);

    // Plays animation (referenced) in a loop from time 0; null clears it.
    bool SetAnim(Animation* animation);
    Animation* GetAnim() const { return mpAnim; }
    const AnimPlayState* GetPlayState() const { return mpPlayState; }

    // Jumps to fraction x the duration and stores the values at once.
    void SetAnimTimePercent(float fraction);
    // Advances by dt x the time scale (looping) and stores the values.
    void Update(float dt);

    // One record: the entry count, a 32-byte name per entry and a
    // single-float animation body. False, with the status failed, on a
    // short record or a body whose tracks do not cover the entries.
    bool Read(SerialData* data, Status* status);

    static GrowableArraySegmented<PropertyAnim*> LoadingManager;

    float mfTimeScale = 1.0f; // set directly by the game's meshes

private:
    PropertyAnim() = default;
    ~PropertyAnim();
    bool _growMap(unsigned int capacity);

    uint32_t muRefCount = 1;
    unsigned int muEntryCount = 0;
    PropertyAnimMapEntry* mpMap = nullptr;
    Animation* mpAnim = nullptr; // one reference
    AnimPlayState* mpPlayState = nullptr;
    AnimPose* mpPose = nullptr;
};

} // namespace Qorv
