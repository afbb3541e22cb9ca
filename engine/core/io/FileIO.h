#pragma once
// File access. Every file the program reads goes through these functions: they
// check their arguments, find the device by number and call it, and report the
// outcome through a Status (code 1 success with detail 0, else a failure with a
// detail from EFileDetail). The only device is the disc (DiscDevice), a
// read-only host directory registered under numbers 0 and 1; game code opens
// files on device 0. Paths use "/" or "\" and are normalised with
// CorrectFileSeparators; they are always relative to the disc root.
#include "engine/core/io/DateAndTime.h"

#include <cstdint>

namespace Qorv {

class Status;

namespace FileIO {

class Device;
class File;
class Dir;

enum DeviceId : uint32_t
{
    kDevice0 = 0,
    kDevice1 = 1,
    kMaxDevices = 5
};
enum SeekPosition : uint32_t
{
    kSeekStart = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2
};
enum DeviceMode : uint32_t
{
    kDeviceModeHost = 0,
    kDeviceModeDisc = 1
};
// Access words of Open as the serial data streams pass them (the disc only reads).
enum OpenFlags : uint32_t
{
    kOpenFlagsRead = 17,
    kOpenFlagsWrite = 22,
    kOpenFlagsReadWrite = 26
};

// Failure details of the file functions.
enum EFileDetail : uint32_t
{
    kDetailNullHandle = 2,
    kDetailNoDevice = 3,
    kDetailDeviceTaken = 4,
    kDetailReadFailed = 5, // the host read failed
    kDetailNotFound = 6,   // cannot open or find the path; end of a listing; unsupported on the disc
    kDetailNoFileHandle = 7,
    kDetailNoDirHandle = 8,
};

// Progress of an asynchronous read.
enum EAsyncStatus : uint32_t
{
    kAsyncDone = 0,
    kAsyncBusy = 1,
    kAsyncFailed = 2,
    kAsyncCanceled = 3,
    kAsyncNotIssued = 4,
};

constexpr const char* FILE_SEPARATOR = "/";
constexpr unsigned int kMaxPath = 256;

struct StatInfo
{
    uint32_t type = 0; // 0 file, 1 directory
    uint32_t size = 0;
    uint32_t flags = 0;
    DateAndTime created, modified, accessed;
};

struct DirEntry
{
    char name[256] = {};
};

// Device table and start-up. Init registers the disc device under 0 and 1.
bool Init(DeviceMode mode, Status* status);
bool RegisterDevice(DeviceId id, Device* device, Status* status);
Device* GetDeviceFromId(DeviceId id, Status* status);

// The host directory that stands for the disc; false when it is not a
// directory. May be called before or after Init.
bool SetDiscRoot(const char* directory);
// No disc: every path is missing and GetDiscRoot gives "".
void ClearDiscRoot();
const char* GetDiscRoot();

// Null on failure. The handle belongs to the device's pool: give it back with Close.
File* Open(DeviceId id, const char* path, uint32_t accessMode, Status* status);
void Close(File* file, Status* status);
void Seek(File* file, SeekPosition from, int offset, Status* status);
uint32_t GetSize(File* file, Status* status);
uint32_t GetPosition(File* file, Status* status);
// Bytes delivered; 0 with detail kDetailReadFailed when the host read failed.
uint32_t Read(File* file, void* buffer, uint32_t count, Status* status);
// The disc is read-only: always fails.
uint32_t Write(File* file, const void* buffer, uint32_t count, Status* status);
// Starts a read at the current position; the position does not move and the
// buffer must stay valid until GetAsyncStatus stops reporting kAsyncBusy.
// Fails with kDetailReadFailed while the handle's previous read is pending.
void ReadAsync(File* file, void* buffer, uint32_t count, Status* status);
uint32_t GetAsyncStatus(File* file, Status* status);
// Cancels a queued read and waits out one already started: on return the
// buffer is no longer written.
void CancelAsyncOperation(File* file, Status* status);

Dir* OpenDir(DeviceId id, const char* path, Status* status);
// False at the end of the listing (detail kDetailNotFound).
bool ReadDir(Dir* dir, DirEntry* entry, Status* status);
void CloseDir(Dir* dir, Status* status);

void Stat(DeviceId id, const char* path, StatInfo* info, Status* status);
bool FileExists(DeviceId id, const char* path, bool acceptDirectories, Status* status);
// Copies the device's name for a path into out (at most capacity bytes with the terminator).
bool GetDeviceSpecificFileName(DeviceId id, const char* name, char* out, unsigned int capacity, Status* status);

// Turns "\" into "/" and collapses runs of separators, in place.
void CorrectFileSeparators(char* path);

namespace AsynchLoader {
void Update();
}

} // namespace FileIO
} // namespace Qorv
