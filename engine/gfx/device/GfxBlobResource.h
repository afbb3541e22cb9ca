#pragma once
// Least body of the graphics resources that level streams carry (render
// objects, worlds, splines, animations): a reference-counted opaque image read
// as a u32 byte count and the bytes. The rendering code replaces the image
// with real data; the stream loader relies only on the reader consuming
// exactly its record and on the release calls.
#include <cstddef>
#include <cstdint>

namespace Qorv {

class SerialData;
class Status;

class GfxBlobResource
{
public:
    GfxBlobResource() = default;
    virtual ~GfxBlobResource();
    GfxBlobResource(const GfxBlobResource&) = delete;
    GfxBlobResource& operator=(const GfxBlobResource&) = delete;

    static void* operator new(size_t size) noexcept; // null when memory runs out
    static void operator delete(void* block);

    // False when the image is cut short or memory runs out.
    bool ReadImage(SerialData& data);
    // Reads the image into a resource just made (null when memory ran out) and
    // reports the outcome through status: the resource with one reference, or
    // null after deleting it.
    static GfxBlobResource* ReadNew(GfxBlobResource* fresh, SerialData& data, Status* status);
    uint32_t GetImageSize() const { return muSize; }
    const uint8_t* GetImage() const { return mpImage; }

    void AddRef() { ++miRefs; }
    // Deletes the resource when the last reference goes.
    void RemoveRef();
    int GetRefCount() const { return miRefs; }

private:
    int miRefs = 1;
    uint32_t muSize = 0;
    uint8_t* mpImage = nullptr;
};

} // namespace Qorv
