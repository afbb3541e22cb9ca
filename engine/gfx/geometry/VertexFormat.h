#pragma once
// The layout of one vertex: which attributes are present, each one's data
// type and component count, how the hardware fetches it and where it sits in
// an interleaved vertex. Formats are reference counted and shared: equal
// formats are found through VertexFormatManager, and resolved formats occupy
// one of the hardware's 8 attribute-format slots.
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {

enum VertexAttr : uint32_t
{
    VERTEX_ATTR_POS = 0,
    VERTEX_ATTR_NORMAL = 1,
    VERTEX_ATTR_COLOR = 2,
    VERTEX_ATTR_TEXCOORD = 3,
    VERTEX_ATTR_TEXCOORD0 = 4,
    VERTEX_ATTR_WEIGHT0 = 5, // 5 to 11: counted in the vertex size, never given to the hardware
    VERTEX_ATTR_COUNT = 12,
};

enum VertexDataType : uint32_t
{
    VERTEX_DATA_FLOAT = 0,
    VERTEX_DATA_U8 = 1, // fixed point, 6 fractional bits
    VERTEX_DATA_S8 = 2,
    VERTEX_DATA_U16 = 3, // fixed point, 14 fractional bits
    VERTEX_DATA_S16 = 4,
    VERTEX_DATA_TYPE5 = 5,
    VERTEX_DATA_TYPE6 = 6,
    VERTEX_DATA_RGB565 = 7,
    VERTEX_DATA_RGBA5551 = 8, // no hardware type
    VERTEX_DATA_RGBA4 = 9,
    VERTEX_DATA_RGBA8 = 10,
    VERTEX_DATA_TYPE_COUNT = 11,
};

using VertexDataPack = uint32_t; // component count, 1 to 3
constexpr uint32_t kMaxVertexDataPack = 3;

enum VertexAccessType : uint32_t
{
    VERTEX_ACCESS_NONE = 0,
    VERTEX_ACCESS_DIRECT = 1,
    VERTEX_ACCESS_INDEX8 = 2,
    VERTEX_ACCESS_INDEX16 = 3,
};

struct VertexAttrConfig
{
    uint16_t muOffset = 0; // inside an interleaved vertex, assigned by Resolve
    uint8_t muPresent = 0;
    uint8_t muSpare = 0;
    uint32_t muDataType = 0;
    uint32_t muComponents = 0;
    uint32_t muAccess = 0;
    uint8_t muSeparateArray = 0; // lives in an array of its own, no room in the vertex
};

class VertexFormat
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr uint32_t kResolved = 0x01;
    // Hardware attribute list: the four stream attributes and the closing entry.
    static constexpr uint32_t kMaxHwEntries = Gx::kNumStreamAttrs + 1;

    static VertexFormat* Create(); // null when memory runs out
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int GetRefCount() const { return miRefCount; }

    void ConfigAttr(VertexAttr attr, VertexDataType type, VertexDataPack components, VertexAccessType access,
                    bool separateArray);
    void ResolveSize();
    void Resolve(Status* status);
    // Makes the format current for drawing in the given slot (-1: any); the slot used.
    int Bind(int slot);
    // Loads the bound slot's descriptor with 8-bit indices in place of 16-bit
    // ones, for a draw from an 8-bit index buffer; the next Bind loads it anew.
    void UseIndex8Descriptor(int slot) const;
    void SetArrays(uint8_t* base) const;
    void SetSingleArray(uint8_t* base, uint8_t attr) const;

    static bool Equals(const VertexFormat& a, const VertexFormat& b);
    void InitConfig(const VertexFormat* source);
    void CopyFormat(const VertexFormat* source);
    static uint32_t GetTypeSize(VertexDataType type);

    bool IsPresent(VertexAttr attr) const { return maConfig[attr].muPresent != 0; }
    const VertexAttrConfig& GetConfig(VertexAttr attr) const { return maConfig[attr]; }
    uint16_t GetStride() const { return muStride; }
    bool IsResolved() const { return (muFlags & kResolved) != 0; }
    const Gx::VtxAttrFmt* GetHwAttrList() const { return maHwAttrs; }
    const Gx::VtxDesc* GetHwDesc() const { return maHwDesc; }

private:
    VertexFormat() = default;
    ~VertexFormat() = default;

    VertexAttrConfig maConfig[VERTEX_ATTR_COUNT];
    uint16_t muStride = 0;
    uint32_t muFlags = 0;
    int miRefCount = 1;
    // Both lists are closed even before anything was resolved or captured.
    Gx::VtxAttrFmt maHwAttrs[kMaxHwEntries] = {{Gx::kVaNull, 0, 0, 0}};
    Gx::VtxDesc maHwDesc[kMaxHwEntries] = {{Gx::kVaNull, Gx::kAttrNone}};
};

// The registry of shared formats and the hardware slot table. The registry
// holds no references: a format leaves it when its last reference goes.
class VertexFormatManager
{
public:
    static constexpr uint32_t kMaxFormats = 40;
    static constexpr int kNumSlots = static_cast<int>(Gx::kMaxVtxFmtSlots);

    static VertexFormat* FindMatchingFormat(const VertexFormat* format);
    // False, with a logged error, when the registry is full.
    static bool RegisterFormat(VertexFormat* format);
    static void RemoveFormat(VertexFormat* format);
    static void ResolveAllFormats();
    static void FlushVAT();
    static uint32_t GetNumFormats() { return suNumFormats; }
    // The shared register-or-reuse step: the format returned carries the
    // caller's reference (the given one is released when an equal one exists);
    // null when it is new and the registry is full (the format is then released).
    static VertexFormat* Share(VertexFormat* format);

    // The slot table.
    static VertexFormat* GetSlotFormat(int slot);
    static bool IsSlotInUse(int slot);
    static int GetSlotPosition();

private:
    static VertexFormat* sFormats[kMaxFormats];
    static uint32_t suNumFormats;
};

} // namespace Qorv
