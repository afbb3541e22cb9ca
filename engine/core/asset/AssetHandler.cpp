/*
 * Reads a chunk of asset records and hands each payload to the handler registered for its type.
 * HandleAssetChunk parses the record header, finds the handler in the chain at gpHandlers and
 * calls LoadRecord, which registers the result with AssetManager or destroys it. Handlers must
 * therefore be registered before a chunk is read. Damage inside one payload is remembered while
 * reading goes on, but losing the position in the stream ends it at once.
 */
#include "engine/core/asset/AssetHandler.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/system/Kernel.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

namespace {

constexpr unsigned int kNameSize = PropertyStream::kNameFieldSize;

AssetHandler::HandlerDesc* gpHandlers = nullptr;
uint64_t guLoadingId = 0;

Memory::Token* HandlerToken()
{
    static Memory::Token token(Memory::kPermanent, "AssetHandler", Memory::kCategoryNone, 0);
    return &token;
}

void Destroy(AssetHandler::HandlerDesc* handler, void* asset)
{
    // A failed load may leave the asset null, and a type may have no destroy function; either way
    // nothing is called.
    if (asset && handler->mpDestroy)
        handler->mpDestroy(asset);
}

// Loads one payload through a view bounded to its size. False when the record
// is damaged; the stream stands after the payload unless the parent ran dry.
bool LoadRecord(SerialData& data, uint64_t id, const char* type, unsigned int size, unsigned int bytes,
                AssetHandler::HandlerDesc* handler, bool& inStep)
{
    BoundedSerialData payload(&data, bytes);
    void* asset = nullptr;
    guLoadingId = id;
    // A handler without a load function counts as a failed load, and asset then stays null.
    bool loaded = handler->mpLoad && handler->mpLoad(payload, size, asset);
    guLoadingId = 0;
    // Both readings are taken before Finish skips the unread rest, because the check and the log
    // message need what the handler itself left.
    unsigned int left = payload.GetRemaining();
    bool overrun = payload.WasOverrun();
    inStep = payload.Finish();
    if (loaded && !overrun && left == 0)
    {
        // A duplicate id is not damage: the new copy is destroyed and the record still returns
        // true.
        if (!AssetManager::Instance()->RegisterAsset(id, asset, handler))
        {
            Log::Warning("AssetHandler", "duplicate asset id 0x%016llx (%s); the first stays",
                         static_cast<unsigned long long>(id), type);
            Destroy(handler, asset);
        }
        return true;
    }
    Destroy(handler, asset);
    if (!loaded)
        Log::Error("AssetHandler", "%s asset 0x%016llx failed to load (size %u)", type,
                   static_cast<unsigned long long>(id), size);
    else
        Log::Warning("AssetHandler", "%s asset 0x%016llx: payload of %u bytes, handler read %u%s", type,
                     static_cast<unsigned long long>(id), bytes, bytes - left, overrun ? " and wanted more" : "");
    return false;
}

} // namespace

void AssetHandler::RegisterHandler(HandlerDesc& desc)
{
    void* raw = Memory::Malloc(sizeof(HandlerDesc), HandlerToken(), alignof(HandlerDesc));
    if (!raw)
    {
        Log::Error("AssetHandler", "no memory to register \"%s\"", desc.mpTypeName);
        return;
    }
    // The copy is shallow, so the type name string must outlive the chain.
    HandlerDesc* node = new (raw) HandlerDesc(desc);
    node->mpNext = gpHandlers;
    gpHandlers = node;
}

AssetHandler::HandlerDesc* AssetHandler::FindHandler(const char* typeName)
{
    for (HandlerDesc* handler = gpHandlers; handler; handler = handler->mpNext)
        if (std::strncmp(handler->mpTypeName, typeName, kNameSize - 1) == 0)
            return handler;
    return nullptr;
}

void AssetHandler::ClearHandlers()
{
    while (HandlerDesc* handler = gpHandlers)
    {
        // The head moves on first, because mpNext cannot be read once the node is freed.
        gpHandlers = handler->mpNext;
        Memory::Free(handler);
    }
}

uint64_t AssetHandler::GetLoadingAssetId()
{
    return guLoadingId;
}

bool AssetHandler::HandleAssetChunk(SerialData& data)
{
    bool intact = true;
    for (;;)
    {
        uint64_t id = 0;
        if (!data.ReadU64(id))
        {
            Log::Error("AssetHandler", "asset chunk ends without its end marker");
            return false;
        }
        LoadProgress::AddProgress(8);
        if (id == 0)
            return intact;
        char type[kNameSize];
        uint32_t size = 0;
        if (!data.ReadBytes(type, kNameSize) || !data.ReadU32(size))
        {
            Log::Error("AssetHandler", "asset chunk cut short in the record of 0x%016llx",
                       static_cast<unsigned long long>(id));
            return false;
        }
        // Forces an end to a name that fills the whole field, so the lookup and the log cannot run
        // past the array.
        type[kNameSize - 1] = '\0';
        bool inStep = true;
        HandlerDesc* handler = FindHandler(type);
        // A unit of 0 counts as 1. With unit 16 a size word of 3 means 48 payload bytes, and the
        // handler still receives 3.
        const uint64_t unit = handler && handler->muSizeUnit ? handler->muSizeUnit : 1;
        // The product needs 64 bits: 0x40000000 units of 8 bytes give 0x200000000, which would
        // wrap to 0 in 32 bits and pass the check below.
        const uint64_t bytes = uint64_t(size) * unit;
        if (bytes > UINT32_MAX)
        {
            Log::Error("AssetHandler", "%s asset 0x%016llx: size %u is beyond any payload", type,
                       static_cast<unsigned long long>(id), size);
            return false;
        }
        if (handler)
        {
            // LoadRecord stands left of the && so that it still runs after an earlier record was
            // damaged.
            intact = LoadRecord(data, id, type, size, static_cast<unsigned int>(bytes), handler, inStep) && intact;
            Kernel::Update();
        }
        else
        {
            // Damage to a type name must not put control bytes into the log.
            char shown[kNameSize];
            for (unsigned int i = 0; i < kNameSize; ++i)
                shown[i] = type[i] == '\0' || (type[i] >= ' ' && type[i] <= '~') ? type[i] : '?';
            Log::Warning("AssetHandler", "asset 0x%016llx: unknown asset type \"%s\"; its %u bytes are skipped",
                         static_cast<unsigned long long>(id), shown, size);
            // Without a handler the unit is 1, so size is already the byte count to skip.
            inStep = BoundedSerialData(&data, size).Finish();
        }
        // The id's 8 bytes were counted above; a 48-byte payload with its 32-byte name and 4-byte
        // size adds 84 here, 92 in all.
        LoadProgress::AddProgress(kNameSize + 4 + static_cast<unsigned int>(bytes));
        if (!inStep)
        {
            Log::Error("AssetHandler", "asset chunk cut short in the payload of 0x%016llx (%u bytes)",
                       static_cast<unsigned long long>(id), static_cast<unsigned int>(bytes));
            return false;
        }
    }
}

} // namespace Qorv
