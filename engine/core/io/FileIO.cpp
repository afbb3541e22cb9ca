/*
 * Routes file calls to a device through a small table indexed by device number. Calls that take a
 * path look the device up and hand it a normalised copy of the path; calls that take a handle go
 * to the device stored in that handle, so the table is not consulted again after an open. Both
 * routes check their arguments and set success before the device is reached. A slot must be
 * registered, by Init or RegisterDevice, before a path call can succeed. The table and the
 * initialised flag have no lock, so registration belongs before other threads use files.
 */
#include "engine/core/io/FileIO.h"

#include "engine/core/io/DiscDevice.h"
#include "engine/core/system/Status.h"
#include "platform/HostDisc.h"

#include <cstring>

namespace Qorv {
namespace FileIO {

namespace {

Device* spDevices[kMaxDevices] = {};
bool sbInitialised = false;

// The one disc device; created on first use so no constructor runs before main.
DiscDevice& _disc()
{
    // The object is allocated and never deleted, so it stays usable while static objects are
    // destroyed at exit. The language guarantees a single construction even when threads race
    // here.
    static DiscDevice* disc = new DiscDevice(8, 8);
    return *disc;
}

bool _checkFile(File* file, Status* status)
{
    if (!file)
    {
        Status(Status::kFailure, kDetailNullHandle).CopyTo(status);
        return false;
    }
    // A handle's device pointer starts null, so a handle that no device has claimed is refused
    // here instead of being called through.
    if (!file->GetDevice())
    {
        Status(Status::kFailure, kDetailNoDevice).CopyTo(status);
        return false;
    }
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool _checkDir(Dir* dir, Status* status)
{
    if (!dir)
    {
        Status(Status::kFailure, kDetailNullHandle).CopyTo(status);
        return false;
    }
    if (!dir->GetDevice())
    {
        Status(Status::kFailure, kDetailNoDevice).CopyTo(status);
        return false;
    }
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

// The device for a path call, with the path normalised into a local copy.
Device* _devicePath(DeviceId id, const char* path, char (&local)[kMaxPath], Status* status)
{
    Device* device = GetDeviceFromId(id, status);
    if (!device)
        return nullptr;
    // The longest path accepted is 255 characters: with its terminator it fills the 256 bytes of
    // local. Normalising never lengthens it.
    if (!path || std::strlen(path) >= kMaxPath)
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return nullptr;
    }
    std::strcpy(local, path);
    CorrectFileSeparators(local);
    Status(Status::kSuccess, 0).CopyTo(status);
    return device;
}

} // namespace

bool Init(DeviceMode, Status* status)
{
    // Repeated calls skip the set-up and report success. If the disc fails to initialise, the flag
    // stays false and a later call tries again.
    if (!sbInitialised)
    {
        if (!_disc().Init(status))
            return false;
        // Both numbers share one device object, and so one pool of 8 file handles. The results are
        // ignored: a device registered earlier under either number keeps its slot.
        RegisterDevice(kDevice0, &_disc(), nullptr);
        RegisterDevice(kDevice1, &_disc(), nullptr);
        sbInitialised = true;
    }
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool RegisterDevice(DeviceId id, Device* device, Status* status)
{
    if (id >= kMaxDevices)
    {
        Status(Status::kFailure, kDetailNoDevice).CopyTo(status);
        return false;
    }
    // A taken slot is never replaced or emptied, so a registered device is kept by pointer for the
    // rest of the run and must live that long.
    if (spDevices[id])
    {
        Status(Status::kFailure, kDetailDeviceTaken).CopyTo(status);
        return false;
    }
    spDevices[id] = device;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

// Writes status only on failure; callers that go on with the device set success themselves.
Device* GetDeviceFromId(DeviceId id, Status* status)
{
    Device* device = id < kMaxDevices ? spDevices[id] : nullptr;
    if (!device)
        Status(Status::kFailure, kDetailNoDevice).CopyTo(status);
    return device;
}

bool SetDiscRoot(const char* directory)
{
    return Platform::DiscSetRoot(directory);
}

void ClearDiscRoot()
{
    Platform::DiscClearRoot();
}

const char* GetDiscRoot()
{
    return Platform::DiscGetRoot();
}

File* Open(DeviceId id, const char* path, uint32_t accessMode, Status* status)
{
    char local[kMaxPath];
    Device* device = _devicePath(id, path, local, status);
    // The normalised path lives only for this call, so a device that needs it later has to copy
    // it.
    return device ? device->Open(local, accessMode, status) : nullptr;
}

void Close(File* file, Status* status)
{
    if (_checkFile(file, status))
        file->GetDevice()->Close(file, status);
}

void Seek(File* file, SeekPosition from, int offset, Status* status)
{
    if (_checkFile(file, status))
        file->GetDevice()->Seek(file, from, offset, status);
}

uint32_t GetSize(File* file, Status* status)
{
    // The 0 for a bad handle is also the size of an empty file; only status tells them apart.
    return _checkFile(file, status) ? file->GetDevice()->GetSize(file, status) : 0;
}

uint32_t GetPosition(File* file, Status* status)
{
    return _checkFile(file, status) ? file->GetDevice()->GetPosition(file, status) : 0;
}

uint32_t Read(File* file, void* buffer, uint32_t count, Status* status)
{
    return _checkFile(file, status) ? file->GetDevice()->Read(file, buffer, count, status) : 0;
}

uint32_t Write(File* file, const void* buffer, uint32_t count, Status* status)
{
    return _checkFile(file, status) ? file->GetDevice()->Write(file, buffer, count, status) : 0;
}

void ReadAsync(File* file, void* buffer, uint32_t count, Status* status)
{
    if (_checkFile(file, status))
        file->GetDevice()->ReadAsync(file, buffer, count, status);
}

uint32_t GetAsyncStatus(File* file, Status* status)
{
    // A bad handle gives kAsyncFailed and not 0, because 0 is kAsyncDone and would tell a polling
    // caller that its buffer is filled.
    return _checkFile(file, status) ? file->GetDevice()->GetAsyncStatus(file, status) : kAsyncFailed;
}

void CancelAsyncOperation(File* file, Status* status)
{
    if (_checkFile(file, status))
        file->GetDevice()->CancelAsyncOperation(file, status);
}

Dir* OpenDir(DeviceId id, const char* path, Status* status)
{
    char local[kMaxPath];
    Device* device = _devicePath(id, path, local, status);
    return device ? device->OpenDir(local, status) : nullptr;
}

bool ReadDir(Dir* dir, DirEntry* entry, Status* status)
{
    return _checkDir(dir, status) && dir->GetDevice()->ReadDir(dir, entry, status);
}

void CloseDir(Dir* dir, Status* status)
{
    if (_checkDir(dir, status))
        dir->GetDevice()->CloseDir(dir, status);
}

void Stat(DeviceId id, const char* path, StatInfo* info, Status* status)
{
    char local[kMaxPath];
    if (Device* device = _devicePath(id, path, local, status))
        device->Stat(local, info, status);
}

bool FileExists(DeviceId id, const char* path, bool acceptDirectories, Status* status)
{
    StatInfo info;
    // 3 is neither file nor directory, so a Stat that succeeds without setting the type still
    // gives false; the default of 0 would read as a file.
    info.type = 3;
    Status local;
    Stat(id, path, &info, &local);
    local.CopyTo(status);
    // A failed Stat returns false with the failure in status, while a directory refused by
    // acceptDirectories returns false with success.
    if (!local.Succeeded())
        return false;
    return info.type == 0 || (info.type == 1 && acceptDirectories);
}

bool GetDeviceSpecificFileName(DeviceId id, const char* name, char* out, unsigned int capacity, Status* status)
{
    Device* device = GetDeviceFromId(id, status);
    if (!device)
        return false;
    Status(Status::kSuccess, 0).CopyTo(status);
    return device->GetDeviceSpecificFileName(name, out, capacity, status);
}

void CorrectFileSeparators(char* path)
{
    if (!path)
        return;
    // Each step writes at most one character, so out never runs ahead of in and the edit can be
    // done in place.
    char* out = path;
    char previous = '\0';
    for (const char* in = path; *in; ++in)
    {
        char c = *in == '\\' ? '/' : *in;
        // previous is updated even for a dropped separator, so a run of any length leaves one. For
        // a\/b, the a and the converted / are written, the second / is dropped and b follows,
        // giving a/b. A leading or trailing separator is kept.
        if (!(c == '/' && previous == '/'))
            *out++ = c;
        previous = c;
    }
    *out = '\0';
}

namespace AsynchLoader {
void Update()
{}
} // namespace AsynchLoader

} // namespace FileIO
} // namespace Qorv
