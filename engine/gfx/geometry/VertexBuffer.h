#pragma once
// Reference-counted vertex storage in one shared format. Drawing sends, per
// vertex, one index per present attribute into the command stream; the
// hardware reads the attribute arrays straight from the storage, which is
// therefore freed (and dynamic storage rewritten) only after the frame that
// drew it has finished.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"

namespace Qorv {

enum PrimitiveType : uint32_t
{
    PRIMITIVE_TRIANGLES = 0,
    PRIMITIVE_TRIANGLE_STRIP = 1,
    PRIMITIVE_TRIANGLE_FAN = 2,
    PRIMITIVE_LINES = 3,
    PRIMITIVE_LINE_STRIP = 4,
    PRIMITIVE_POINTS = 5,
    PRIMITIVE_COUNT = 6,
};

extern const Gx::EPrimitive gPrimitiveLookup[PRIMITIVE_COUNT];

struct Batch
{
    uint32_t muPrimitiveType;
    uint32_t muFirst; // vertex or index
    uint32_t muCount;
};

class VertexBuffer
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    enum Type : uint32_t
    {
        kStatic = 0,
        kDynamic = 1,
    };
    using MemoryPool = uint32_t; // stored; no effect here

    static constexpr uint32_t kFlagAllocated = 0x01;
    static constexpr uint32_t kFlagExternal = 0x04;
    static constexpr uint32_t kFlagWritten = 0x08;
    // Attribute entries a record may carry.
    static constexpr uint32_t kMaxRecordAttributes = VERTEX_ATTR_COUNT;

    // The vertex buffers read from the graphics file being read.
    static GrowableArraySegmented<VertexBuffer*> LoadingManager;

    static VertexBuffer* Create(Type type); // null when memory runs out
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int GetRefCount() const { return miRefCount; }

    // False when the storage cannot be had.
    bool Allocate(int count, VertexFormat* format, MemoryPool pool);
    virtual bool Allocate();
    virtual void Free();
    virtual Type GetType() const { return kStatic; }
    virtual void Lock(int first, int count, uint32_t flags);
    virtual void Unlock();

    void RenderPrimitive(PrimitiveType type, int first, int count);
    void RenderPrimitiveBatches(int count, const Batch* batches);
    void RenderIndexedPrimitive(PrimitiveType type, const IndexBuffer* indices, int first, int count);
    void RenderIndexedPrimitiveBatches(int count, const Batch* batches, const IndexBuffer* indices);

    uint8_t* GetVertices() const { return mpVertexData; }
    uint32_t GetNumVertices() const { return muVertexCount; }
    uint32_t GetStride() const { return muStride; }
    uint32_t GetFlags() const { return muFlags; }
    VertexFormat* GetVertexFormat() const { return mpFormat; }
    WiiDmaResource* GetDmaResource() const { return mpResource; }
    void SetVertexFormat(VertexFormat* format);

    void SetPosition(uint32_t index, const Vector3& position);
    void SetUV(uint32_t index, const Vector2& uv);
    void SetColor(uint32_t index, const Color& color);
    void SetupArrays();

    // One vertex-buffer record; false on a record outside the format's table,
    // a 41st format, a short record or storage that cannot be had. The status
    // is left untouched.
    bool Read(SerialData* stream, Status* status);
    static VertexBuffer* Clone(VertexBuffer* source);

protected:
    VertexBuffer() = default;
    virtual ~VertexBuffer();
    void beginDraw();
    void streamIndex(uint32_t index, bool eightBit) const;

    VertexFormat* mpFormat = nullptr;
    uint32_t muStride = 0;
    uint32_t muFlags = 0;
    int miRefCount = 1;
    MemoryPool muPool = 0;
    uint8_t* mpVertexData = nullptr;
    uint32_t muVertexCount = 0;
    WiiDmaResource* mpResource = nullptr;
};

// Double-buffered storage for data rewritten every frame. Lock flag 0x01
// moves to the other copy while the hardware still reads the current one;
// flag 0x08 copies what was written into the other copy at unlock.
class DynamicVertexBuffer : public VertexBuffer
{
public:
    static constexpr uint32_t kLockRotate = 0x01;
    static constexpr uint32_t kLockCopyToOther = 0x08;

    bool Allocate() override;
    void Free() override;
    Type GetType() const override { return kDynamic; }
    void Lock(int first, int count, uint32_t flags) override;
    void Unlock() override;
    uint16_t GetCurrentIndex() const { return muCurrent; }

private:
    friend class VertexBuffer;
    DynamicVertexBuffer() = default;

    WiiDmaResource* mapResources[2] = {};
    uint16_t muCurrent = 0;
    uint8_t muLockFlags = 0;
};

} // namespace Qorv
