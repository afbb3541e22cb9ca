#pragma once
// What materials refer to: a texture name, the name of its raster, the
// resolved raster and the sampling settings in an embedded texture state.
// Reference counted; a texture holds two references to its raster (its own
// and its state's).
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/RenderState.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

class Raster;
class SerialData;
class Status;

// Sampling filters in the hardware's order.
enum TextureFilter : uint32_t
{
    kFilterNearest = 0,
    kFilterLinear = 1,
    kFilterNearestMipNearest = 2,
    kFilterLinearMipNearest = 3,
    kFilterNearestMipLinear = 4,
    kFilterLinearMipLinear = 5,
};
extern const uint32_t seTextureFilter[6];
extern const uint32_t seTextureWrap[2];

class Texture
{
public:
    static constexpr uint32_t kNameSize = 32;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    static Texture* Create(); // null when memory runs out
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int32_t GetRefCount() const { return miRefCount; }

    void SetRaster(Raster* raster);
    Raster* GetRaster() const { return mpRaster; }
    const char* GetName() const { return macName; }
    const char* GetRasterName() const { return macRasterName; }
    uint32_t GetMinFilter() const { return muMinFilter; }
    uint32_t GetMagFilter() const { return muMagFilter; }
    uint32_t GetWrapS() const { return muWrapS; }
    uint32_t GetWrapT() const { return muWrapT; }
    TextureState& GetState() { return mState; }
    // Wraps as a record gives them (0 repeat, 1 clamp), into the state too.
    void SetWrap(uint32_t wrapS, uint32_t wrapT)
    {
        muWrapS = wrapS & 1;
        muWrapT = wrapT & 1;
        mState.muWrapS = seTextureWrap[muWrapS];
        mState.muWrapT = seTextureWrap[muWrapT];
        mState.mbModified = true;
    }

    static void Bind(Texture* texture, uint32_t stage);
    // One texture record; the raster is found by name (null when none is
    // loaded). False, with the failure in status, on a short stream, a filter
    // above 5 or a wrap above 1.
    bool Read(SerialData* data, Status* status);

    // The textures of the graphics file being read.
    static GrowableArraySegmented<Texture*> LoadingManager;

private:
    Texture() = default;
    ~Texture();

    char macName[kNameSize] = {};
    char macRasterName[kNameSize] = {};
    int32_t miRefCount = 1;
    Raster* mpRaster = nullptr;
    uint32_t muMinFilter = 0;
    uint32_t muMagFilter = 0;
    uint32_t muWrapS = 0;
    uint32_t muWrapT = 0;
    TextureState mState;
};

} // namespace Qorv
