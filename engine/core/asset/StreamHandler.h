#pragma once
// Reads ".stream" level files. A file is a header, a zlib asset chunk and a
// zlib instance chunk:
//   u32 progress total, u32 version (4), 32 unused bytes,
//   u32 A, A bytes of zlib data, u32 I, I bytes of zlib data.
// The asset chunk goes record by record to the asset handlers; the instance
// chunk holds the attached-id lists and then up to 10,000 object records, each
// created by class name, registered under its id, filled and post-stuffed in
// file order. A level's own file keeps a copy of its compressed instance chunk
// so that its objects can be re-created without reading the disc again.
//
// One worker reads the file ahead of the loader; while a chunk is parsed a
// second worker inflates it ahead, so reading, inflating and object creation
// overlap, and the parser takes its fields from inflated blocks inline.
//
// The unique-id registry and the uid lists must exist while a chunk is read.
#include <cstdint>

namespace Qorv {

class SerialData;

class StreamHandler
{
public:
    static constexpr uint32_t kVersion = 4;
    static constexpr unsigned int kHeaderUnusedSize = 32;
    // The load progress the header counts: 4 for each word and 4 for the
    // unused bytes, so a file's total is this plus its inflated chunks.
    static constexpr uint32_t kHeaderProgress = 12;
    static constexpr uint32_t kMaxObjects = 10000;
    static constexpr unsigned int kMaxStoredChunks = 2;
    static constexpr unsigned int kReadAheadBufferSize = 65536;
    // Each chunk is inflated ahead of its reader by a second worker.
    static constexpr unsigned int kInflateBufferSize = 131072;
    static constexpr unsigned int kInflateBufferCount = 4;

    struct SInstanceChunk
    {
        void* mpData = nullptr;
        uint32_t muSize = 0;
    };

    // Reads one file. store keeps the compressed instance chunk for
    // ReloadInstanceChunks; progress resets the load progress and makes the
    // file's total its goal. True when the header is complete with version 4,
    // the asset chunk is intact and the instance chunk was read without
    // failure. Objects created before a failure stay.
    static bool LoadStream(const char* path, bool store, bool progress);

    // The language overlay of a stream: "LOCAL/" + current language + "/" +
    // name, separators corrected. False when it does not fit in size bytes.
    static bool GetLocalisedPath(const char* name, char* out, unsigned int size);

    // Re-creates the objects of every stored chunk in the order stored; false
    // at the first failure.
    static bool ReloadInstanceChunks();
    // Frees every stored copy (the level flush).
    static void ClearStoredInstanceChunks();
    static unsigned int GetStoredChunkCount();

    // Reads one inflated instance chunk from after its unused first word.
    static bool HandlePropertyObjectChunk(SerialData& data);

private:
    static bool _readHeader(SerialData& data, bool progress, const char* path);
    static bool _readAssetChunk(SerialData& data, const char* path);
    static bool _readInstanceChunk(SerialData& data, bool store, const char* path);
    static bool _storeAndCreate(SerialData& data, uint32_t size, const char* path);
    static bool _reloadInstanceChunk(const SInstanceChunk& chunk);
    static bool _readAttachedLists(SerialData& data);
    static bool _readObjects(SerialData& data);
};

} // namespace Qorv
