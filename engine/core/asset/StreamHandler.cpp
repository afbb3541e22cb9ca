/*
 * Loads a level file by passing one forward-only stream through three steps: header, asset chunk,
 * instance chunk. Each chunk is inflated through a temporary chain of streams that must be gone
 * before the parent stream is read again. Assets are handled before the placed objects are
 * created. When asked to store, the loader first copies the compressed instance chunk into a small
 * static table and creates the objects from that copy, by the same route that ReloadInstanceChunks
 * takes later. Progress is added along the way in inflated bytes.
 */
#include "engine/core/asset/StreamHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/io/AsyncSerialData.h"
#include "engine/core/io/BufferedReader.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/io/SimpleFileSerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "platform/Log.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

namespace Qorv {

namespace {

// The first guStored slots own their memory; the slots after them are empty.
StreamHandler::SInstanceChunk gaStored[StreamHandler::kMaxStoredChunks];
unsigned int guStored = 0;

Memory::Token* StreamToken()
{
    static Memory::Token token(Memory::kScope, "StreamHandler", Memory::kCategoryNone, 0);
    return &token;
}

// One compressed chunk, inflated ahead on a read-ahead worker while the caller
// parses what is already inflated. The worker owns the compressed stream until
// the chunk is destroyed; the zip stream goes last and drains the rest of the
// compressed bytes, so the compressed stream then stands after the chunk. The
// caller parses the read-ahead buffers in place.
class CInflatedChunk
{
public:
    CInflatedChunk(SerialData* compressed, unsigned int compressedSize)
        : mZip(compressed, compressedSize, ZipSerialData::kReadInSteps),
          mAhead(&mZip, StreamHandler::kInflateBufferSize, StreamHandler::kInflateBufferCount), mReader(&mAhead)
    {}
    // Stops the read-ahead before any member is destroyed, since its worker reads from mZip.
    ~CInflatedChunk() { mAhead.Shutdown(); }

    SerialData& Data() { return mReader; }

private:
    // The order of these three members matters: each is built on the address of the one before it,
    // and they are destroyed in reverse, so mZip outlives its users.
    ZipSerialData mZip;
    AsyncSerialData mAhead;
    BufferedReader mReader;
};

// Every chunk starts with a word that the reader does not use.
bool SkipFirstWord(SerialData& data)
{
    uint32_t unused = 0;
    if (!data.ReadU32(unused))
        return false;
    LoadProgress::AddProgress(4);
    return true;
}

} // namespace

bool StreamHandler::LoadStream(const char* path, bool store, bool progress)
{
    if (progress)
        LoadProgress::Init();
    SimpleFileSerialData file;
    Status status;
    if (!path || !file.Open(path, SimpleFileSerialData::kRead, &status))
    {
        Log::Error("StreamHandler", "cannot open \"%s\" (detail %u)", path ? path : "", status.Detail());
        return false;
    }
    bool loaded = false;
    {
        // All reads go through the read-ahead stream, so disc reading overlaps
        // inflating and object creation.
        AsyncSerialData ahead(&file, kReadAheadBufferSize, 2);
        // The steps share one position in the stream, so their order is the file's order, and the
        // first failure skips the rest.
        loaded = _readHeader(ahead, progress, path) && _readAssetChunk(ahead, path) &&
                 _readInstanceChunk(ahead, store, path);
        ahead.Shutdown();
    }
    file.Close(nullptr);
    LoadProgress::Shutdown();
    return loaded;
}

bool StreamHandler::_readHeader(SerialData& data, bool progress, const char* path)
{
    uint32_t total = 0, version = 0;
    uint8_t unused[kHeaderUnusedSize];
    if (!data.ReadU32(total))
    {
        Log::Error("StreamHandler", "\"%s\" has no header", path);
        return false;
    }
    // The goal comes before the first AddProgress, because setting it zeroes the count and
    // additions are clamped to it. Without the progress flag, this file's bytes count towards
    // whatever goal is already set.
    if (progress)
        LoadProgress::SetGoal(total);
    LoadProgress::AddProgress(4);
    bool haveVersion = data.ReadU32(version);
    LoadProgress::AddProgress(4);
    if (!haveVersion || version != kVersion)
    {
        Log::Error("StreamHandler", "\"%s\" has version %u, not %u", path, version, kVersion);
        return false;
    }
    if (!data.ReadBytes(unused, sizeof unused))
    {
        Log::Error("StreamHandler", "\"%s\" has a short header", path);
        return false;
    }
    LoadProgress::AddProgress(4);
    return true;
}

bool StreamHandler::_readAssetChunk(SerialData& data, const char* path)
{
    uint32_t size = 0;
    // A size of 0 is treated like a missing chunk.
    if (!data.ReadU32(size) || size == 0)
    {
        Log::Error("StreamHandler", "\"%s\" has no asset chunk", path);
        return false;
    }
    // Destroying the chunk drains the rest of it, so the parent then stands at
    // the instance chunk's size.
    CInflatedChunk chunk(&data, size);
    bool intact = SkipFirstWord(chunk.Data()) && AssetHandler::HandleAssetChunk(chunk.Data());
    if (!intact)
        Log::Error("StreamHandler", "\"%s\" has a damaged asset chunk", path);
    return intact;
}

bool StreamHandler::_readInstanceChunk(SerialData& data, bool store, const char* path)
{
    uint32_t size = 0;
    if (!data.ReadU32(size) || size == 0)
    {
        Log::Error("StreamHandler", "\"%s\" has no instance chunk", path);
        return false;
    }
    // The stored route has to take the compressed bytes before anything inflates them, as the
    // stream isn't rewound.
    if (store)
        return _storeAndCreate(data, size, path);
    CInflatedChunk chunk(&data, size);
    bool read = SkipFirstWord(chunk.Data()) && HandlePropertyObjectChunk(chunk.Data());
    if (!read)
        Log::Error("StreamHandler", "\"%s\": reading the placed objects failed", path);
    return read;
}

bool StreamHandler::_storeAndCreate(SerialData& data, uint32_t size, const char* path)
{
    // Checked before anything is read, so a full table fails the load without creating any of this
    // file's objects.
    if (guStored >= kMaxStoredChunks)
    {
        Log::Warning("StreamHandler", "\"%s\": %u instance chunks are already stored", path, guStored);
        return false;
    }
    // Read with a buffer that grows with the data, so a damaged size cannot
    // ask for more memory than the file holds.
    bool noMemory = false;
    void* copy = SerialText::ReadTerminated(data, size, 1, StreamToken(), &noMemory);
    if (!copy)
    {
        if (noMemory)
            Log::Error("StreamHandler", "\"%s\": no memory to keep the instance chunk of %u bytes", path, size);
        else
            Log::Error("StreamHandler", "\"%s\": instance chunk of %u bytes is cut short", path, size);
        return false;
    }
    // The slot is claimed before the objects are created and given back if that fails, so a chunk
    // that could not be read is not offered to a later reload.
    SInstanceChunk& chunk = gaStored[guStored++];
    chunk.mpData = copy;
    chunk.muSize = size;
    if (_reloadInstanceChunk(chunk))
        return true;
    Log::Error("StreamHandler", "\"%s\": reading the placed objects failed", path);
    Memory::Free(chunk.mpData);
    chunk = SInstanceChunk();
    --guStored;
    return false;
}

bool StreamHandler::_reloadInstanceChunk(const SInstanceChunk& chunk)
{
    if (!chunk.mpData || chunk.muSize == 0)
        return false;
    MemSerialData memory;
    if (!memory.Open(chunk.mpData, chunk.muSize, nullptr))
        return false;
    bool read = false;
    {
        CInflatedChunk inflated(&memory, 0);
        uint32_t unused = 0;
        // The first word is read directly instead of through SkipFirstWord, so its 4 units of
        // progress are added only once the whole chunk has been read.
        read = inflated.Data().ReadU32(unused) && HandlePropertyObjectChunk(inflated.Data());
    }
    memory.Close(nullptr);
    if (read)
        LoadProgress::AddProgress(4);
    return read;
}

bool StreamHandler::GetLocalisedPath(const char* name, char* out, unsigned int size)
{
    if (!name || !out || size == 0)
        return false;
    int length = std::snprintf(out, size, "LOCAL/%s/%s", GetCurrentLanguage(), name);
    // snprintf returns the length it needed without the terminator, so a length equal to size is
    // already too long. A 2-character language and a 7-character name make 6 + 2 + 1 + 7 = 16
    // characters and need a size of 17.
    if (length < 0 || static_cast<unsigned int>(length) >= size)
    {
        // Clears the truncated path so that it can't be mistaken for a usable one.
        out[0] = '\0';
        return false;
    }
    FileIO::CorrectFileSeparators(out);
    return true;
}

bool StreamHandler::ReloadInstanceChunks()
{
    for (unsigned int i = 0; i < guStored; ++i)
        if (!_reloadInstanceChunk(gaStored[i]))
            return false;
    return true;
}

void StreamHandler::ClearStoredInstanceChunks()
{
    for (unsigned int i = 0; i < guStored; ++i)
    {
        Memory::Free(gaStored[i].mpData);
        // Emptying the slot leaves no pointer to the freed copy behind.
        gaStored[i] = SInstanceChunk();
    }
    guStored = 0;
}

unsigned int StreamHandler::GetStoredChunkCount()
{
    return guStored;
}

bool StreamHandler::HandlePropertyObjectChunk(SerialData& data)
{
    if (!PropertyObjectFactory::BuildPropertyListTable())
        return false;
    bool read = _readAttachedLists(data) && _readObjects(data);
    // Reached on failure as well, so the table lasts no longer than the chunk it was built for.
    PropertyObjectFactory::FreePropertyListTable();
    return read;
}

bool StreamHandler::_readAttachedLists(SerialData& data)
{
    uint32_t lists = 0;
    if (!data.ReadU32(lists))
        return false;
    LoadProgress::AddProgress(4);
    for (uint32_t i = 0; i < lists; ++i)
    {
        uint64_t owner = 0;
        uint32_t count = 0;
        // The limit is 1,073,741,823 ids. It keeps count * 2 below within 32 bits and lets the
        // count be passed on as an int.
        if (!data.ReadU64(owner) || !data.ReadU32(count) || count > INT_MAX / 2)
        {
            Log::Error("StreamHandler", "attached list %u is damaged", i);
            return false;
        }
        // An empty list creates nothing, but its owner and count still add to the progress.
        if (count)
        {
            // The ids arrive first, so a damaged count fails on the data it
            // does not have instead of allocating for it.
            bool noMemory = false;
            auto* words =
                static_cast<uint32_t*>(SerialText::ReadTerminated(data, count * 2, 4, StreamToken(), &noMemory));
            if (!words)
            {
                if (noMemory)
                    Log::Error("StreamHandler", "no memory to read attached list %u of %u ids", i, count);
                else
                    Log::Error("StreamHandler", "attached list %u of %u ids is cut short", i, count);
                return false;
            }
            UidList* list = UidListManager::CreateNewList(owner, static_cast<int>(count));
            // Each id arrives as two 32-bit words, high word first: 0x00000001 and 0x00000002 give
            // 0x0000000100000002. The test of list skips the loop when creation failed, so that
            // words is freed on both paths.
            for (uint32_t k = 0; list && k < count; ++k)
                list->SetEntry(static_cast<int>(k), (static_cast<uint64_t>(words[2 * k]) << 32) | words[2 * k + 1]);
            Memory::Free(words);
            if (!list)
            {
                Log::Error("StreamHandler", "no memory for attached list %u of %u ids", i, count);
                return false;
            }
        }
        // 8 bytes of owner, 4 of count and 8 for each id: a list of 3 ids adds 36.
        LoadProgress::AddProgress(12 + 8 * count);
        Kernel::Update();
    }
    return true;
}

bool StreamHandler::_readObjects(SerialData& data)
{
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return false;
    LoadProgress::AddProgress(4);
    // Exactly kMaxObjects is still accepted. The check comes before the first record, so a chunk
    // over the limit creates no objects.
    if (count > kMaxObjects)
    {
        Log::Error("StreamHandler", "%u objects is more than %u", count, kMaxObjects);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        unsigned int start = data.GetPosition();
        if (!PropertyObjectFactory::ReadObject(data))
        {
            Log::Error("StreamHandler", "object record %u of %u failed", i, count);
            return false;
        }
        // A record's length isn't known in advance, so its progress is the distance the stream
        // moved while it was read.
        LoadProgress::AddProgress(data.GetPosition() - start);
        Kernel::Update();
    }
    // The chunk ends with its last object; anything after is records the
    // count leaves out, which are not made: name the first of them.
    uint64_t id = 0;
    // Failing to read here is the normal end of the chunk. Only the success of the read matters;
    // the id's value is not used.
    if (PropertyStream::ReadU64(&data, id))
    {
        char className[PropertyStream::kNameFieldSize], objectName[PropertyStream::kNameFieldSize];
        // The names are read in record order, class before object, directly after the id.
        PropertyStream::ReadName(&data, className);
        PropertyStream::ReadName(&data, objectName);
        for (char* name : {className, objectName})
            for (char* c = name; *c; ++c)
                *c = *c >= ' ' && *c <= '~' ? *c : '?';
        Log::Warning("StreamHandler",
                     "the object count %u is lower than the records present: \"%s\" (%s) and any after it are not "
                     "made",
                     count, objectName, className);
    }
    // Leftover records cause only the warning; the objects that were counted have been made, so
    // the read succeeds.
    return true;
}

} // namespace Qorv
