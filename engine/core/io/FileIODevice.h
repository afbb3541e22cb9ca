#pragma once
// The device interface behind the file functions, and the handle bases that a
// device's pools are made of. Every operation that can fail takes a Status*
// last; the file functions have already checked the handle and set success.
#include "engine/core/io/FileIO.h"

namespace Qorv {
namespace FileIO {

class File
{
public:
    void SetDevice(Device* device) { mpDevice = device; }
    Device* GetDevice() const { return mpDevice; }

private:
    Device* mpDevice = nullptr;
};

class Dir
{
public:
    void SetDevice(Device* device) { mpDevice = device; }
    Device* GetDevice() const { return mpDevice; }

private:
    Device* mpDevice = nullptr;
};

class Device
{
public:
    virtual ~Device() = default;
    virtual uint32_t GetStatus() = 0;
    virtual unsigned int GetDeviceSpecificFileNameLength(const char* name) = 0;
    virtual bool GetDeviceSpecificFileName(const char* name, char* out, unsigned int capacity, Status* status) = 0;
    virtual File* Open(const char* path, uint32_t accessMode, Status* status) = 0;
    virtual void Close(File* file, Status* status) = 0;
    virtual void Seek(File* file, SeekPosition from, int offset, Status* status) = 0;
    virtual uint32_t GetSize(File* file, Status* status) = 0;
    virtual uint32_t GetPosition(File* file, Status* status) = 0;
    virtual uint32_t Read(File* file, void* buffer, uint32_t count, Status* status) = 0;
    virtual uint32_t Write(File* file, const void* buffer, uint32_t count, Status* status) = 0;
    virtual void ReadAsync(File* file, void* buffer, uint32_t count, Status* status) = 0;
    virtual void WriteAsync(File* file, const void* buffer, uint32_t count, Status* status) = 0;
    virtual void CancelAsyncOperation(File* file, Status* status) = 0;
    virtual uint32_t GetAsyncStatus(File* file, Status* status) = 0;
    virtual Dir* OpenDir(const char* path, Status* status) = 0;
    virtual void CloseDir(Dir* dir, Status* status) = 0;
    virtual bool ReadDir(Dir* dir, DirEntry* entry, Status* status) = 0;
    virtual void CreateDir(const char* path, Status* status) = 0;
    virtual void Stat(const char* path, StatInfo* info, Status* status) = 0;
    virtual void FileDelete(const char* path, Status* status) = 0;
    virtual const char* GetFileNamePrefix() = 0;
};

} // namespace FileIO
} // namespace Qorv
