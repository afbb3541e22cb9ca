/*
 * Turns vertex layouts into the attribute lists and descriptors the hardware needs, and shares
 * equal layouts. ConfigAttr fills a layout, Resolve builds its lists or copies them from an equal
 * format already in a slot, and Bind loads them before a draw. Share looks formats up by content
 * in a registry, while a separate slot table records which format a hardware slot holds. Both
 * tables keep plain pointers, so RemoveRef takes a format out of them before deleting it.
 */
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/Log.h"

#include <new>

namespace Qorv {

// Packed from the front: entries below suNumFormats are in use, and removal may change their
// order.
VertexFormat* VertexFormatManager::sFormats[kMaxFormats] = {};
uint32_t VertexFormatManager::suNumFormats = 0;

namespace {

// A slot's entry in saWiiVertFormatArray counts for the finders below only while its flag here is
// set.
bool abVatSlots[VertexFormatManager::kNumSlots] = {};
VertexFormat* saWiiVertFormatArray[VertexFormatManager::kNumSlots] = {};
// Where the search for a free slot starts from; -1 makes the first search begin at slot 0.
int siSlotPosition = -1;
// Slot whose descriptor is loaded now, or -1 when none can be relied on. Code that loads or clears
// a descriptor must update it, or Bind skips a load it needs.
int sPrevSlot = -1;

const Gx::VtxAttrFmt kNullEntry = {Gx::kVaNull, 0, 0, 0};

// Bytes per component, in VertexDataType order. A colour type's entry covers the whole packed
// colour, which is why colours use a component count of 1.
const uint8_t kTypeSizes[VERTEX_DATA_TYPE_COUNT] = {4, 1, 1, 2, 2, 4, 4, 2, 2, 2, 4};

bool isFixedOrFloat(uint32_t type)
{
    // Relies on the enum order: float and the four fixed-point types are 0 to 4.
    return type <= VERTEX_DATA_S16;
}

bool checkVertFormatOnWii(uint32_t attr, const VertexAttrConfig& config)
{
    switch (attr)
    {
        case VERTEX_ATTR_POS:
        case VERTEX_ATTR_TEXCOORD:
            // Positions may have 2 or 3 components, texture coordinates only 2.
            return (config.muComponents == 2 || (attr == VERTEX_ATTR_POS && config.muComponents == 3)) &&
                   isFixedOrFloat(config.muDataType);
        case VERTEX_ATTR_NORMAL:
            return config.muComponents == 3 &&
                   (config.muDataType == VERTEX_DATA_FLOAT || config.muDataType == VERTEX_DATA_S8 ||
                    config.muDataType == VERTEX_DATA_S16);
        case VERTEX_ATTR_COLOR:
            return config.muComponents == 1 &&
                   (config.muDataType == VERTEX_DATA_RGB565 || config.muDataType == VERTEX_DATA_RGBA4 ||
                    config.muDataType == VERTEX_DATA_RGBA8);
        default:
            return false;
    }
}

// Expects a config that checkVertFormatOnWii accepted; other counts would be mapped to a code that
// doesn't describe them.
uint32_t componentCountCode(uint32_t attr, const VertexAttrConfig& config)
{
    switch (attr)
    {
        case VERTEX_ATTR_POS:
            return config.muComponents == 3 ? Gx::kPosXYZ : Gx::kPosXY;
        case VERTEX_ATTR_NORMAL:
            return Gx::kNrmXYZ;
        case VERTEX_ATTR_COLOR:
            return config.muDataType == VERTEX_DATA_RGB565 ? Gx::kClrRGB : Gx::kClrRGBA;
        default:
            return config.muComponents == 1 ? Gx::kTexS : Gx::kTexST;
    }
}

uint32_t hardwareType(uint32_t type)
{
    switch (type)
    {
        case VERTEX_DATA_FLOAT:
            return Gx::kF32;
        case VERTEX_DATA_U8:
            return Gx::kU8;
        case VERTEX_DATA_S8:
            return Gx::kS8;
        case VERTEX_DATA_U16:
            return Gx::kU16;
        case VERTEX_DATA_S16:
            return Gx::kS16;
        case VERTEX_DATA_RGB565:
            return Gx::kRGB565;
        case VERTEX_DATA_RGBA4:
            return Gx::kRGBA4;
        // Only RGBA8 gets here, since the check before the call turns away the types without a
        // case.
        default:
            return Gx::kRGBA8;
    }
}

// Must agree with the scales in VertexPacker: 6 bits means 64 steps per unit and 14 bits 16384. A
// packed 1.5 is stored as 96 in 8 bits, and the hardware reads 96 / 64 = 1.5 back.
uint8_t fractionalBits(uint32_t attr, uint32_t type)
{
    if (attr == VERTEX_ATTR_COLOR)
        return 0;
    if (attr == VERTEX_ATTR_NORMAL)
        return type == VERTEX_DATA_S8 ? 6 : type == VERTEX_DATA_S16 ? 14 : 0;
    if (type == VERTEX_DATA_U8 || type == VERTEX_DATA_S8)
        return 6;
    if (type == VERTEX_DATA_U16 || type == VERTEX_DATA_S16)
        return 14;
    return 0;
}

// Takes the next free slot after the one assigned last; with all 8 in use the
// slot assigned last is taken over.
int addToVAT(VertexFormat* format, bool captureDescriptor, Gx::VtxDesc* descriptor)
{
    int slot = siSlotPosition;
    for (int step = 0; step < VertexFormatManager::kNumSlots; ++step)
    {
        // With slot 2 assigned last and slot 3 in use, the search settles on 4; after slot 7 it
        // wraps to 0.
        slot = (slot + 1) % VertexFormatManager::kNumSlots;
        if (!abVatSlots[slot])
            break;
    }
    abVatSlots[slot] = true;
    Gx::SetVtxAttrFmtv(static_cast<uint32_t>(slot), format->GetHwAttrList());
    // Reads back the descriptor that Resolve has just set attribute by attribute. Bind passes
    // false because the loaded descriptor may belong to another format.
    if (captureDescriptor)
        Gx::GetVtxDescv(descriptor);
    siSlotPosition = slot;
    saWiiVertFormatArray[slot] = format;
    if (sPrevSlot == slot)
        sPrevSlot = -1; // the slot's layout changed: its descriptor must load again
    return slot;
}

// Looks for this very object, whereas findEqualSlot also accepts another format with the same
// layout.
int findSlotOf(const VertexFormat* format)
{
    for (int slot = 0; slot < VertexFormatManager::kNumSlots; ++slot)
        if (abVatSlots[slot] && saWiiVertFormatArray[slot] == format)
            return slot;
    return -1;
}

int findEqualSlot(const VertexFormat* format)
{
    for (int slot = 0; slot < VertexFormatManager::kNumSlots; ++slot)
        if (abVatSlots[slot] && saWiiVertFormatArray[slot] &&
            VertexFormat::Equals(*saWiiVertFormatArray[slot], *format))
            return slot;
    return -1;
}

void findAndRemoveFormat(const VertexFormat* format)
{
    const int slot = findSlotOf(format);
    if (slot < 0)
        return;
    abVatSlots[slot] = false;
    saWiiVertFormatArray[slot] = nullptr;
    // The next search begins after the freed slot, so this one is tried last.
    siSlotPosition = slot;
    if (sPrevSlot == slot)
        sPrevSlot = -1;
}

} // namespace

VertexFormat* VertexFormat::Create()
{
    return new VertexFormat();
}

void VertexFormat::RemoveRef()
{
    if (--miRefCount > 0)
        return;
    // Registry and slot table hold no references, so both must forget the pointer before the
    // memory goes.
    VertexFormatManager::RemoveFormat(this);
    findAndRemoveFormat(this);
    delete this;
}

// Call before Resolve: the hardware lists aren't rebuilt here, and a format already marked
// resolved is passed over by ResolveAllFormats.
void VertexFormat::ConfigAttr(VertexAttr attr, VertexDataType type, VertexDataPack components, VertexAccessType access,
                              bool separateArray)
{
    if (attr >= VERTEX_ATTR_COUNT)
        return;
    VertexAttrConfig& config = maConfig[attr];
    config.muPresent = 1;
    config.muDataType = type;
    config.muComponents = components;
    config.muAccess = access;
    config.muSeparateArray = separateArray ? 1 : 0;
}

uint32_t VertexFormat::GetTypeSize(VertexDataType type)
{
    // An unknown type counts as 0 bytes and so adds nothing to a stride.
    return type < VERTEX_DATA_TYPE_COUNT ? kTypeSizes[type] : 0;
}

// Adds up the present attributes, including those the hardware never sees. A float position with 3
// components and an RGBA8 colour give 3 * 4 + 1 * 4 = 16.
void VertexFormat::ResolveSize()
{
    uint32_t stride = 0;
    for (const VertexAttrConfig& config : maConfig)
        if (config.muPresent)
            stride += config.muComponents * GetTypeSize(static_cast<VertexDataType>(config.muDataType));
    muStride = static_cast<uint16_t>(stride);
}

// Builds the hardware lists and takes a slot, unless an equal format already has one. The status
// argument isn't used, so ResolveAllFormats can pass null.
void VertexFormat::Resolve(Status*)
{
    const int shared = findEqualSlot(this);
    if (shared >= 0)
    {
        // Takes over lists, offsets and stride without using up a second slot. The flags aren't
        // part of the copy, so kResolved is set separately.
        CopyFormat(saWiiVertFormatArray[shared]);
        muFlags |= kResolved;
        return;
    }
    // The descriptor loaded for a slot is overwritten here.
    sPrevSlot = -1;
    // Start from an empty descriptor, or attributes of the previous format would stay enabled and
    // be captured with this one.
    Gx::ClearVtxDesc();
    uint32_t offset = 0;
    // Counts present attributes only, so the list has no gaps even where an attribute is missing.
    uint32_t k = 0;
    for (uint32_t attr = VERTEX_ATTR_POS; attr <= VERTEX_ATTR_TEXCOORD; ++attr)
    {
        VertexAttrConfig& config = maConfig[attr];
        if (!config.muPresent)
            continue;
        const uint32_t hwAttr = Gx::kStreamAttrs[attr];
        if (checkVertFormatOnWii(attr, config))
        {
            maHwAttrs[k] = {hwAttr, componentCountCode(attr, config), hardwareType(config.muDataType),
                            fractionalBits(attr, config.muDataType)};
            if (!config.muSeparateArray)
            {
                // Interleaved attributes follow each other in enum order: after a 12-byte float
                // position, a texture coordinate of two 16-bit values starts at 12 and the next
                // offset is 16.
                config.muOffset = static_cast<uint16_t>(offset);
                offset += config.muComponents * GetTypeSize(static_cast<VertexDataType>(config.muDataType));
            }
        }
        else
        {
            maHwAttrs[k] = {0, 0, 0, 0};
        }
        Gx::SetVtxDesc(static_cast<Gx::EVtxAttr>(hwAttr), static_cast<Gx::EAttrType>(config.muAccess & 3));
        ++k;
    }
    // At most four attributes come before it, so the closing entry always fits in kMaxHwEntries.
    maHwAttrs[k] = kNullEntry;
    // Has to follow the loop, because the capture reads the descriptor set there. A format without
    // a position gets no slot here.
    if (maConfig[VERTEX_ATTR_POS].muPresent)
        addToVAT(this, true, maHwDesc);
    // A stride computed earlier by ResolveSize is kept.
    if (muStride == 0)
        muStride = static_cast<uint16_t>(offset);
    muFlags |= kResolved;
}

// Finds or fills a slot, then loads its descriptor unless that is already the loaded one. An
// out-of-range slot means any slot will do.
int VertexFormat::Bind(int slot)
{
    bool changed = false;
    if (slot < 0 || slot >= VertexFormatManager::kNumSlots)
    {
        // The slot found may belong to another format object with an equal layout.
        slot = findEqualSlot(this);
        if (slot < 0)
        {
            slot = addToVAT(this, false, nullptr);
            changed = true;
        }
    }
    else
    {
        const int held = findSlotOf(this);
        if (held != slot)
        {
            // Give up the old slot first, so that the format isn't listed in two slots at once.
            if (held >= 0)
                findAndRemoveFormat(this);
            Gx::SetVtxAttrFmtv(static_cast<uint32_t>(slot), maHwAttrs);
            // A format that held this slot before is replaced and needs a slot again at its next
            // Bind.
            saWiiVertFormatArray[slot] = this;
            abVatSlots[slot] = true;
            changed = true;
        }
    }
    // Both conditions count: the same slot with a new layout still needs its descriptor loaded.
    if (!changed && slot == sPrevSlot)
        return slot;
    Gx::ClearVtxDesc();
    // Uses the owner's descriptor, which can differ from this object when an equal format was
    // matched.
    Gx::SetVtxDescv(saWiiVertFormatArray[slot]->maHwDesc);
    sPrevSlot = slot;
    return slot;
}

void VertexFormat::UseIndex8Descriptor(int slot) const
{
    const VertexFormat* owner = VertexFormatManager::GetSlotFormat(slot);
    Gx::VtxDesc descriptor[kMaxHwEntries];
    for (uint32_t i = 0; i < kMaxHwEntries; ++i)
    {
        // Starts from the slot owner's descriptor, as Bind does, and works on a copy so the stored
        // one keeps its 16-bit indices.
        descriptor[i] = (owner ? owner : this)->maHwDesc[i];
        if (descriptor[i].muType == Gx::kAttrIndex16)
            descriptor[i].muType = Gx::kAttrIndex8;
        // Stop after copying the closing entry; what follows in the local array is never filled.
        if (descriptor[i].muAttr == Gx::kVaNull)
            break;
    }
    Gx::ClearVtxDesc();
    Gx::SetVtxDescv(descriptor);
    sPrevSlot = -1;
}

void VertexFormat::SetArrays(uint8_t* base) const
{
    if (!base)
        return;
    for (uint8_t attr = VERTEX_ATTR_POS; attr <= VERTEX_ATTR_TEXCOORD; ++attr)
        SetSingleArray(base, attr);
}

void VertexFormat::SetSingleArray(uint8_t* base, uint8_t attr) const
{
    if (attr > VERTEX_ATTR_TEXCOORD || !maConfig[attr].muPresent || !base)
        return;
    // The stride is passed on as 8 bits, so it must stay below 256.
    Gx::SetArray(Gx::kStreamAttrs[attr], base + maConfig[attr].muOffset, static_cast<uint8_t>(muStride));
}

bool VertexFormat::Equals(const VertexFormat& a, const VertexFormat& b)
{
    for (uint32_t i = 0; i < VERTEX_ATTR_COUNT; ++i)
    {
        const VertexAttrConfig& x = a.maConfig[i];
        const VertexAttrConfig& y = b.maConfig[i];
        // Attributes absent from both formats match, whatever values their configs still carry.
        if ((x.muPresent != 0) != (y.muPresent != 0))
            return false;
        if (x.muPresent &&
            (x.muComponents != y.muComponents || x.muDataType != y.muDataType || x.muAccess != y.muAccess))
            return false;
    }
    return true;
}

void VertexFormat::InitConfig(const VertexFormat* source)
{
    for (uint32_t i = 0; i < VERTEX_ATTR_COUNT; ++i)
        maConfig[i] = source->maConfig[i];
}

// Reference count and flags stay as they are, since they belong to the object and not to the
// layout.
void VertexFormat::CopyFormat(const VertexFormat* source)
{
    for (uint32_t i = 0; i < kMaxHwEntries; ++i)
    {
        maHwAttrs[i] = source->maHwAttrs[i];
        maHwDesc[i] = source->maHwDesc[i];
    }
    InitConfig(source);
    muStride = source->muStride;
}

VertexFormat* VertexFormatManager::FindMatchingFormat(const VertexFormat* format)
{
    for (uint32_t i = 0; i < suNumFormats; ++i)
        if (VertexFormat::Equals(*sFormats[i], *format))
            return sFormats[i];
    return nullptr;
}

bool VertexFormatManager::RegisterFormat(VertexFormat* format)
{
    if (suNumFormats >= kMaxFormats)
    {
        Log::Error("Gfx", "no room for a vertex format beyond %u", kMaxFormats);
        return false;
    }
    sFormats[suNumFormats++] = format;
    return true;
}

void VertexFormatManager::RemoveFormat(VertexFormat* format)
{
    for (uint32_t i = 0; i < suNumFormats;)
    {
        if (sFormats[i] == format)
        {
            // The last entry fills the gap and i stays put, so the moved entry is checked too.
            sFormats[i] = sFormats[--suNumFormats];
            sFormats[suNumFormats] = nullptr;
        }
        else
        {
            ++i;
        }
    }
}

void VertexFormatManager::ResolveAllFormats()
{
    for (uint32_t i = 0; i < suNumFormats; ++i)
        if (!sFormats[i]->IsResolved())
            sFormats[i]->Resolve(nullptr);
}

// With the flags clear neither finder matches a slot, so the next Bind writes an attribute list to
// the hardware again.
void VertexFormatManager::FlushVAT()
{
    for (int slot = 0; slot < kNumSlots; ++slot)
        abVatSlots[slot] = false;
}

VertexFormat* VertexFormatManager::Share(VertexFormat* format)
{
    if (VertexFormat* match = FindMatchingFormat(format))
    {
        format->RemoveRef();
        match->AddRef();
        return match;
    }
    if (RegisterFormat(format))
        return format;
    // Drops the caller's reference, so after a null result the caller must not use the format.
    format->RemoveRef();
    return nullptr;
}

VertexFormat* VertexFormatManager::GetSlotFormat(int slot)
{
    return slot >= 0 && slot < kNumSlots ? saWiiVertFormatArray[slot] : nullptr;
}

bool VertexFormatManager::IsSlotInUse(int slot)
{
    return slot >= 0 && slot < kNumSlots && abVatSlots[slot];
}

int VertexFormatManager::GetSlotPosition()
{
    return siSlotPosition;
}

} // namespace Qorv
