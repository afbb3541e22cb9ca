#pragma once
// The disc device: fixed pools of file and directory handles over the host
// directory that stands for the disc. Each file handle has a 16 KiB read cache,
// so small and unaligned reads cost one host read per 16 KiB; aligned reads
// (32-byte address and length, 4-byte position) go straight into the caller's
// memory. The pools are taken at Init and never freed. Open and OpenDir lock
// the pools, so any thread may open files; each handle is used by one thread
// at a time.
#include "engine/core/io/FileIODevice.h"

#include <mutex>

namespace Qorv {
namespace FileIO {

class DiscDevice : public Device
{
public:
    static constexpr uint32_t kCacheSize = 16384;

    DiscDevice(unsigned int maxFiles, unsigned int maxDirs);
    DiscDevice(const DiscDevice&) = delete;
    DiscDevice& operator=(const DiscDevice&) = delete;

    bool Init(Status* status);
    unsigned int GetOpenFileCount() const { return muOpenFiles; }
    unsigned int GetOpenDirCount() const { return muOpenDirs; }

    uint32_t GetStatus() override { return 0; }
    unsigned int GetDeviceSpecificFileNameLength(const char* name) override;
    bool GetDeviceSpecificFileName(const char* name, char* out, unsigned int capacity, Status* status) override;
    File* Open(const char* path, uint32_t accessMode, Status* status) override;
    void Close(File* file, Status* status) override;
    void Seek(File* file, SeekPosition from, int offset, Status* status) override;
    uint32_t GetSize(File* file, Status* status) override;
    uint32_t GetPosition(File* file, Status* status) override;
    uint32_t Read(File* file, void* buffer, uint32_t count, Status* status) override;
    uint32_t Write(File* file, const void* buffer, uint32_t count, Status* status) override;
    void ReadAsync(File* file, void* buffer, uint32_t count, Status* status) override;
    void WriteAsync(File* file, const void* buffer, uint32_t count, Status* status) override;
    void CancelAsyncOperation(File* file, Status* status) override;
    uint32_t GetAsyncStatus(File* file, Status* status) override;
    Dir* OpenDir(const char* path, Status* status) override;
    void CloseDir(Dir* dir, Status* status) override;
    bool ReadDir(Dir* dir, DirEntry* entry, Status* status) override;
    void CreateDir(const char* path, Status* status) override;
    void Stat(const char* path, StatInfo* info, Status* status) override;
    void FileDelete(const char* path, Status* status) override;
    const char* GetFileNamePrefix() override { return ""; }

    struct FileInfo;
    struct DirInfo;

private:
    bool _fillCache(FileInfo* info, Status* status);

    unsigned int muMaxFiles;
    unsigned int muMaxDirs;
    unsigned int muOpenFiles = 0;
    unsigned int muOpenDirs = 0;
    FileInfo* mpFiles = nullptr;
    DirInfo* mpDirs = nullptr;
    std::mutex mPoolMutex;
};

} // namespace FileIO
} // namespace Qorv
