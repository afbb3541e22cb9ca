#pragma once
// Asset handlers and the asset chunk reader. Each asset type registers one
// handler: a load function that reads exactly one record's payload, an
// optional resolver that computes what an asset property stores, and an
// optional destroy function that the level flush calls.
//
// Asset chunk (inflated, after its unused first word): records of
//   u64 id (0 ends the chunk), char[32] type, u32 size, payload[size].
// Each payload is read through a view bounded to its size; a handler that
// reads less than its payload leaves the rest skipped, so later records stay
// in step.
#include <cstdint>

namespace Qorv {

class SerialData;

class AssetHandler
{
public:
    // Reads one payload from a stream bounded to `size` bytes; sets asset and
    // returns whether it succeeded.
    using LoadFn = bool (*)(SerialData& data, unsigned int size, void*& asset);
    // Stores into the property's field what an asset reference yields.
    using ResolveFn = void (*)(void* asset, void* field);
    using DestroyFn = void (*)(void* asset);

    struct HandlerDesc
    {
        const char* mpTypeName = nullptr; // a literal; at most 31 characters count
        LoadFn mpLoad = nullptr;
        ResolveFn mpResolve = nullptr;
        DestroyFn mpDestroy = nullptr;
        uint32_t muFlags = 0;
        // Bytes per unit of the record's size word: the payload is size x unit
        // bytes; the load function still gets the size word as it stands.
        uint32_t muSizeUnit = 1;
        HandlerDesc* mpNext = nullptr; // chain link, set by RegisterHandler
    };

    // Copies the descriptor into a new node at the head of the chain, so a
    // type registered twice is served by the later registration.
    static void RegisterHandler(HandlerDesc& desc);
    // Newest first; null when the type has no handler.
    static HandlerDesc* FindHandler(const char* typeName);
    // Frees the chain (tests and shutdown).
    static void ClearHandlers();

    // Reads asset records until id 0 and registers each loaded asset with the
    // asset manager. A type without handler is skipped. False when the chunk
    // is damaged: it ends early, a payload disagrees with what its handler
    // reads, or a handler fails; records that loaded stay registered.
    static bool HandleAssetChunk(SerialData& data);
    // The id of the record whose payload a handler is reading, for its
    // messages; 0 outside a handler.
    static uint64_t GetLoadingAssetId();
};

} // namespace Qorv
