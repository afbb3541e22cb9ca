#pragma once
// An animation of shader properties (texture scrolling and the like). Least
// body: reference counting, the per-file loading list, the time controls and
// a copy; the channels and their evaluation come with property animation.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cstdint>

namespace Qorv {

class PropertyList;

class PropertyAnim
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    PropertyAnim() = default;
    PropertyAnim(const PropertyAnim& other) : mfTimeScale(other.mfTimeScale), mfTimePercent(other.mfTimePercent) {}
    PropertyAnim& operator=(const PropertyAnim&) = delete;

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
    float mfTimePercent = 0.0f;
    float mfElapsed = 0.0f;
    uint32_t muRefCount = 1;
};

} // namespace Qorv
