#pragma once
// 8- or 16-bit vertex indices, reference counted, read from graphics records
// or built by code.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/geometry/VertexFormat.h"

#include <cstdint>

namespace Qorv {

class IndexBuffer
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr uint32_t kFlagAllocated = 0x01;
    static constexpr uint32_t kFlagLocked = 0x02;
    static constexpr uint32_t kFlagExternal = 0x04;
    // The record's size word that selects 16-bit indices; any other gives 8-bit.
    static constexpr uint32_t kRecordSize16 = 2;

    // The index buffers read from the graphics file being read.
    static GrowableArraySegmented<IndexBuffer*> LoadingManager;

    static IndexBuffer* Create(); // null when memory runs out
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int GetRefCount() const { return miRefCount; }

    // Storage for the count and type set before; false when it cannot be had.
    virtual bool Allocate();
    void Free();
    void Lock() { muFlags |= kFlagLocked; }
    void Unlock() { muFlags &= ~kFlagLocked; }

    void SetType(VertexDataType type) { meType = type; }
    void SetCount(uint32_t count) { muCount = count; }
    void SetExternal(bool external);
    uint8_t* GetIndices() const { return mpData; }
    uint32_t GetStride() const { return VertexFormat::GetTypeSize(meType); }
    VertexDataType GetType() const { return meType; }
    uint32_t GetCount() const { return muCount; }
    uint32_t GetFlags() const { return muFlags; }
    bool Is8Bit() const { return meType == VERTEX_DATA_U8; }
    // Entry i as a vertex number.
    uint32_t GetIndex(uint32_t i) const;

    // One index-buffer record; false (the buffer unusable) on a short or
    // oversized record. The status is left untouched.
    bool Read(SerialData* stream, Status* status);
    // Null for a source without storage of its own (external indices).
    static IndexBuffer* Clone(const IndexBuffer* source);

protected:
    IndexBuffer() = default;
    virtual ~IndexBuffer();

private:
    uint8_t* mpData = nullptr;
    VertexDataType meType = VERTEX_DATA_U16;
    uint32_t muCount = 0;
    uint32_t muFlags = 0;
    int miRefCount = 1;
};

} // namespace Qorv
