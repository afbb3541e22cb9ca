#pragma once
// Data blocks compiled into the program. Each block sits behind a 16-byte
// marker that begins with "BLOCK4" (so a tool can find and fill it in the
// executable) and is linked into a chain by a static registrant; the chain is
// searched newest first. Multi-byte header fields are big-endian.
#include <cstdint>

namespace Qorv {

// The marker's first characters; its other bytes are zero.
constexpr char kInjectedBlockMarker[] = "BLOCK4";
constexpr unsigned int kInjectedBlockMarkerSize = 16;
constexpr unsigned int kInjectedBlockNameSize = 32;
constexpr unsigned int kInjectedBlockHeaderSize = 44;
constexpr uint8_t kInjectedBlockVersion = 1;

struct InjectedBlock
{
    char name[kInjectedBlockNameSize]; // NUL-padded
    uint8_t version;                   // kInjectedBlockVersion
    uint8_t filled;                    // nonzero when the block holds data
    uint8_t zero[2];
    uint8_t capacity[4]; // bytes of data space
    uint8_t size[4];     // bytes of data
    // the data follows (capacity bytes)

    uint32_t GetCapacity() const;
    uint32_t GetSize() const;
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(InjectedBlock); }
};
static_assert(sizeof(InjectedBlock) == kInjectedBlockHeaderSize, "the block header is 44 bytes");

// A block with its marker and data space, for definitions in the program.
template <unsigned int N>
struct InjectedBlockImage
{
    char marker[kInjectedBlockMarkerSize];
    InjectedBlock header;
    uint8_t data[N];
};

// A filled block image of capacity N built at compile time: the marker, the
// name, the big-endian sizes and the first size bytes of data.
template <unsigned int N>
constexpr InjectedBlockImage<N> MakeInjectedBlockImage(const char* name, const uint8_t* data, uint32_t size)
{
    InjectedBlockImage<N> image{};
    for (unsigned int i = 0; i + 1 < sizeof(kInjectedBlockMarker); ++i)
        image.marker[i] = kInjectedBlockMarker[i];
    for (unsigned int i = 0; name[i] && i < kInjectedBlockNameSize; ++i)
        image.header.name[i] = name[i];
    image.header.version = kInjectedBlockVersion;
    image.header.filled = 1;
    for (unsigned int i = 0; i < 4; ++i)
    {
        image.header.capacity[i] = static_cast<uint8_t>(N >> (24 - 8 * i));
        image.header.size[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    }
    for (uint32_t i = 0; i < size && i < N; ++i)
        image.data[i] = data[i];
    return image;
}

class InjectedBlockRegistrant
{
public:
    explicit InjectedBlockRegistrant(const InjectedBlock* block);
    ~InjectedBlockRegistrant();
    InjectedBlockRegistrant(const InjectedBlockRegistrant&) = delete;
    InjectedBlockRegistrant& operator=(const InjectedBlockRegistrant&) = delete;

    const char* GetBlockName() const { return mpBlock->name; }
    const InjectedBlock* GetBlock() const { return mpBlock; }
    InjectedBlockRegistrant* GetNextRegistrant() const { return mpNext; }

private:
    friend class InjectedBlockRegistrar;
    const InjectedBlock* mpBlock;
    InjectedBlockRegistrant* mpNext = nullptr;
};

class InjectedBlockRegistrar
{
public:
    // Newest registrant first.
    static InjectedBlockRegistrant* GetRegistrationList();
    static const char* GetBlockName(const InjectedBlockRegistrant* registrant) { return registrant->GetBlockName(); }
    static const InjectedBlock* GetBlock(const InjectedBlockRegistrant* registrant) { return registrant->GetBlock(); }
    static InjectedBlockRegistrant* GetNextRegistrant(const InjectedBlockRegistrant* registrant)
    {
        return registrant->GetNextRegistrant();
    }
    // The first block of that name, or null.
    static const InjectedBlock* Find(const char* name);

private:
    friend class InjectedBlockRegistrant;
    static void _add(InjectedBlockRegistrant* registrant);
    static void _remove(InjectedBlockRegistrant* registrant);
};

} // namespace Qorv
