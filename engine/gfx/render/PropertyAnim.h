#pragma once
// An animation of shader properties (texture scrolling and the like). Least
// body: reference counting, the per-file loading list, the time controls, a
// copy and the record reader, which keeps the entry count and the animation;
// the names' binding and the evaluation come with property animation.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cstdint>

namespace Qorv {

class Animation;
class PropertyList;
class SerialData;
class Status;

class PropertyAnim
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr unsigned int kNameSize = 32; // a record's name field; 31 characters are kept

    PropertyAnim() = default;
    PropertyAnim(const PropertyAnim& other);
    PropertyAnim& operator=(const PropertyAnim&) = delete;
    ~PropertyAnim();

    // A new animation with one reference; null when memory runs out.
    static PropertyAnim* Create() { return new PropertyAnim(); }
    // One record: the entry count, a 32-byte name per entry and a
    // single-float animation body. False on a short or unreadable record.
    bool Read(SerialData* data, Status* status);
    unsigned int GetNumEntries() const { return muEntryCount; }
    Animation* GetAnim() const { return mpAnim; }

    void AddRef() { ++muRefCount; }
    void RemoveRef()
    {
        if (--muRefCount == 0)
            delete this;
    }
    uint32_t GetRefCount() const { return muRefCount; }

    // A new animation with one reference; null when memory runs out.
    static PropertyAnim* Clone(const PropertyAnim* source) { return source ? new PropertyAnim(*source) : nullptr; }
    // Binds the channels to the fields of the object the list describes.
    void ResolveMap(void* object, PropertyList* list)
    {
        (void)object;
        (void)list;
    }
    void Update(float dt) { mfElapsed += dt * mfTimeScale; }
    float GetElapsed() const { return mfElapsed; }

    void SetAnimTimePercent(float percent) { mfTimePercent = percent; }
    float GetAnimTimePercent() const { return mfTimePercent; }

    static GrowableArraySegmented<PropertyAnim*> LoadingManager;

    float mfTimeScale = 1.0f;

private:
    Animation* mpAnim = nullptr; // one reference
    unsigned int muEntryCount = 0;
    float mfTimePercent = 0.0f;
    float mfElapsed = 0.0f;
    uint32_t muRefCount = 1;
};

} // namespace Qorv
