/*
 * Keeps the sample banks: a fixed pool, the building of bank file paths, loading with a check of
 * each sample, and the readers that voices use. InitBanks must come first, since lookups go by
 * suNumBanks, which is zero until then. Load copies the index table, reads the file, passes each
 * entry through _checkSample and only then marks the bank loaded. The readers test that mark and
 * the sample number, then follow the stored offsets with no further range check. The data pointers
 * they return lie in the bank's own image and are dead after Unload.
 */
#include "engine/sound/Bank.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "engine/sound/Device.h"
#include "engine/sound/SoundMgr.h"
#include "platform/Log.h"

#include <cassert>
#include <cstring>
#include <new>

namespace Qorv {
namespace Sound {

namespace {

constexpr const char* kChannel = "Sound";

uint32_t ReadU32(const uint8_t* bytes)
{
    // Built byte by byte, so the result depends on neither the host's byte order nor the alignment
    // of the address: 00 00 01 02 gives 258.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

uint16_t ReadU16(const uint8_t* bytes)
{
    return uint16_t((bytes[0] << 8) | bytes[1]);
}

int16_t ReadS16(const uint8_t* bytes)
{
    // The same 16 bits taken as two's complement: FF FE gives -2.
    return int16_t(ReadU16(bytes));
}

SampleInfo ReadSampleInfo(const uint8_t* block)
{
    // In the file the two loop points come first, and the end comes before the start.
    SampleInfo info;
    info.muLoopStart = ReadU32(block);
    info.muLoopEnd = ReadU32(block + 4);
    info.muEnd = ReadU32(block + 8);
    info.muStart = ReadU32(block + 12);
    return info;
}

// The whole file on the default device, from the event token and 8-byte
// aligned; null (logged) when it cannot be opened or read whole.
uint8_t* LoadVBK(const char* path, uint32_t& size)
{
    size = 0;
    Status status;
    FileIO::File* file = FileIO::Open(FileIO::kDevice0, path, FileIO::kOpenFlagsRead, &status);
    if (!file)
    {
        Log::Error(kChannel, "bank file \"%s\" cannot be opened", path);
        return nullptr;
    }
    uint32_t fileSize = FileIO::GetSize(file, &status);
    uint8_t* image = nullptr;
    if (status.Succeeded() && fileSize > 0)
        image = static_cast<uint8_t*>(Memory::Malloc(fileSize, gpEventToken, kBankImageAlignment));
    // Without an image nothing is read and got stays 0, so a failed size query, an empty file and
    // a failed allocation all end in the error branch below, after the file is closed.
    uint32_t got = image ? FileIO::Read(file, image, fileSize, &status) : 0;
    FileIO::Close(file, nullptr);
    if (!image || got != fileSize)
    {
        Log::Error(kChannel, "bank file \"%s\": read %u of %u bytes", path, got, fileSize);
        Memory::Free(image);
        return nullptr;
    }
    size = fileSize;
    return image;
}

} // namespace

Bank* Bank::saBanks = nullptr;
unsigned short Bank::suNumBanks = 0;

// ---- The pool

void Bank::InitBanks(unsigned short count)
{
    // Frees the old pool and leaves it null with a count of zero, so if the allocation below
    // fails, GetBank answers null for any index.
    ShutdownBanks();
    void* memory = Memory::Malloc(sizeof(Bank) * count, gpPersistentToken, Memory::ObjectAlignment<Bank>());
    if (!memory && count)
    {
        Log::Error(kChannel, "no memory for %u banks", count);
        return;
    }
    saBanks = static_cast<Bank*>(memory);
    for (unsigned short i = 0; i < count; ++i)
        new (&saBanks[i]) Bank();
    // Set only once the banks are constructed, because ResetBanks walks this many; that call then
    // gives each bank its index, which the constructor leaves at 0.
    suNumBanks = count;
    ResetBanks();
}

void Bank::ShutdownBanks()
{
    // The banks must give up their tables and images before the pool's memory goes, since no
    // destructor does it for them.
    ResetBanks();
    Memory::Free(saBanks);
    saBanks = nullptr;
    suNumBanks = 0;
}

void Bank::ResetBanks()
{
    for (unsigned short i = 0; i < suNumBanks; ++i)
    {
        saBanks[i].muIndex = uint8_t(i);
        saBanks[i].Free();
    }
}

unsigned char Bank::BankAllocate()
{
    for (unsigned short i = 0; i < suNumBanks; ++i)
    {
        if (!saBanks[i].mbAllocated)
        {
            saBanks[i].Allocate();
            // The device is touched only while the sound manager is initialized; allocation itself
            // works without it.
            if (SoundMgr::IsInitialized())
                Device::Instance()->muLastAllocatedBank = uint8_t(i);
            return uint8_t(i);
        }
    }
    return 255;
}

Bank* Bank::GetBank(unsigned char index)
{
    return index < suNumBanks ? &saBanks[index] : nullptr;
}

unsigned short Bank::GetNumBanks()
{
    return suNumBanks;
}

void Bank::UpdateBanks()
{
    for (unsigned short i = 0; i < suNumBanks; ++i)
        saBanks[i].Update();
}

// ---- Paths

bool Bank::MakePath(const char* name, char* out, unsigned int capacity)
{
    if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, ".."))
    {
        Log::Error(kChannel, "bank name \"%s\" is not a file name", name ? name : "");
        return false;
    }
    // The 1 is the slash after the language. The length excludes the terminator, so it must stay
    // below capacity, which also keeps the unbounded copies below within out.
    std::size_t length = std::strlen(kBankDirectory) + std::strlen(GetCurrentLanguage()) + 1 + std::strlen(name);
    if (length >= capacity)
    {
        Log::Error(kChannel, "bank path of \"%s\" is longer than %u characters", name, capacity - 1);
        return false;
    }
    std::strcpy(out, kBankDirectory);
    std::strcat(out, GetCurrentLanguage());
    std::strcat(out, "/");
    std::strcat(out, name);
    return true;
}

void Bank::MakeFilePath(const char* path, char (&out)[kBankPathCapacity])
{
    std::strncpy(out, path, kBankPathCapacity - 1);
    out[kBankPathCapacity - 1] = '\0';
    // Characters left before the terminator: a path of 253 leaves 2, so only ".v" is added, and
    // one of 255 or more gets no extension.
    std::size_t room = kBankPathCapacity - 1 - std::strlen(out);
    std::strncat(out, kBankFileExtension, room);
}

// ---- Loading

void Bank::Free()
{
    Unload();
    mbAllocated = 0;
}

bool Bank::Load(const char* path, const void* table, unsigned int tableSize, unsigned char, bool)
{
    assert(path);
    if (mbLoaded)
        return false;
    if (tableSize && !table)
    {
        Log::Error(kChannel, "bank \"%s\": no index table", path);
        return false;
    }
    // Tables made for the console may end in part of an entry: only whole
    // entries are read.
    if (tableSize % kBankIndexEntrySize != 0)
        Log::Warning(kChannel, "bank \"%s\": index table of %u bytes ends in %u bytes of no entry; ignored", path,
                     tableSize, tableSize % kBankIndexEntrySize);
    if (tableSize)
    {
        mpIndexTable = static_cast<uint8_t*>(Memory::Malloc(tableSize, gpEventToken));
        if (!mpIndexTable)
        {
            Log::Error(kChannel, "bank \"%s\": no memory for a %u-byte index table", path, tableSize);
            return false;
        }
        std::memcpy(mpIndexTable, table, tableSize);
    }
    // Rounds down: a 40-byte table has 2 entries and 8 ignored bytes. It must be set before
    // PlatformLoad, which checks that many samples. An empty table gives a bank of no samples, but
    // its file must still load.
    muEntryCount = tableSize / kBankIndexEntrySize;
    if (!PlatformLoad(path))
    {
        // PlatformLoad may fail with the image already stored, so both the image and the table
        // copied above are released here.
        Unload();
        return false;
    }
    mbLoaded = 1;
    return true;
}

bool Bank::PlatformLoad(const char* path)
{
    char file[kBankPathCapacity];
    MakeFilePath(path, file);
    mpSampleData = LoadVBK(file, muSampleDataSize);
    if (!mpSampleData)
        return false;
    // One bad sample rejects the whole bank, which is what lets the readers skip range checks
    // later.
    for (uint32_t i = 0; i < muEntryCount; ++i)
    {
        if (!_checkSample(i, file))
            return false;
    }
    return true;
}

// Every address a voice may play must lie inside the image: from the start to
// the end, and the loop points when the sample has its own.
bool Bank::_checkSample(uint32_t sample, const char* file) const
{
    const uint8_t* entry = mpIndexTable + sample * kBankIndexEntrySize;
    // Held in 64 bits so that rounding up an offset near the top of the 32-bit range cannot wrap
    // round to a small one.
    const uint64_t block = ReadU32(entry);
    const uint64_t data = BankSampleDataOffset(block); // the header ends before it
    const uint64_t size = muSampleDataSize;
    // Must pass before the header is read. The data starts at least 62 bytes after the block, so a
    // data offset within the image puts the whole header inside it: block 2 ends its header at 64
    // and its data starts at 64.
    if (data > size)
    {
        Log::Error(kChannel, "bank file \"%s\": sample %u at offset %llu is beyond its %llu bytes", file, sample,
                   (unsigned long long)block, (unsigned long long)size);
        return false;
    }
    const SampleInfo info = ReadSampleInfo(mpSampleData + block);
    // Without the flag the loop points are not checked at all, whatever the header holds.
    const bool ownLoop = (ReadU32(entry + 12) & kBankSampleFlagLoop) != 0;
    uint32_t last = info.muEnd;
    if (ownLoop && info.muLoopEnd > last)
        last = info.muLoopEnd;
    if (info.muStart > info.muEnd || (ownLoop && info.muLoopStart > info.muLoopEnd))
    {
        // True when the start and end are in order, which means the loop points failed; the
        // message then prints those instead.
        const bool loop = info.muStart <= info.muEnd;
        Log::Error(kChannel, "bank file \"%s\": sample %u%s starts at nibble %u, past its end at %u", file, sample,
                   loop ? "'s loop" : "", loop ? info.muLoopStart : info.muStart, loop ? info.muLoopEnd : info.muEnd);
        return false;
    }
    // Two nibbles share a byte, so nibble n lies in byte n / 2. With data at 64 and a last nibble
    // of 201, byte 164 is read and the image must hold at least 165 bytes.
    if (data + last / 2 >= size)
    {
        Log::Error(kChannel,
                   "bank file \"%s\": sample %u plays nibbles %u to %u (loop %u to %u) of data at %llu, beyond its "
                   "%llu bytes",
                   file, sample, info.muStart, info.muEnd, info.muLoopStart, info.muLoopEnd, (unsigned long long)data,
                   (unsigned long long)size);
        return false;
    }
    return true;
}

// Also serves a load that failed halfway, so it does not test mbLoaded. The bank stays allocated;
// only Free gives the slot back.
void Bank::Unload()
{
    PlatformUnload();
    mbLoaded = 0;
    muEntryCount = 0;
    Memory::Free(mpIndexTable);
    mpIndexTable = nullptr;
}

void Bank::PlatformUnload()
{
    Memory::Free(mpSampleData);
    mpSampleData = nullptr;
    muSampleDataSize = 0;
}

// ---- Samples

float Bank::GetSampleRate(unsigned short sample) const
{
    IndexTableEntry entry;
    return GetEntry(sample, entry) ? entry.mfSampleRate : 0.0f;
}

bool Bank::GetEntry(unsigned short sample, IndexTableEntry& entry) const
{
    if (!mbLoaded || sample >= muEntryCount)
        return false;
    const uint8_t* raw = mpIndexTable + sample * kBankIndexEntrySize;
    entry.muOffset = ReadU32(raw);
    uint32_t rate = ReadU32(raw + 4);
    // The swapped word holds the bits of a float, so they are copied and not converted: 0x46FA0000
    // becomes 32000.0.
    std::memcpy(&entry.mfSampleRate, &rate, sizeof(float));
    entry.muUnused = ReadU32(raw + 8);
    entry.muFlags = ReadU32(raw + 12);
    return true;
}

const uint8_t* Bank::_block(unsigned short sample) const
{
    if (!mbLoaded || sample >= muEntryCount)
        return nullptr;
    // The offset needs no check here, because _checkSample accepted it before the bank was marked
    // loaded.
    return mpSampleData + ReadU32(mpIndexTable + sample * kBankIndexEntrySize);
}

bool Bank::GetSampleInfo(unsigned short sample, SampleInfo& info) const
{
    const uint8_t* block = _block(sample);
    if (!block)
        return false;
    info = ReadSampleInfo(block);
    return true;
}

bool Bank::GetADPCMInfo(unsigned short sample, ADPCMInfo& info) const
{
    const uint8_t* block = _block(sample);
    if (!block)
        return false;
    // Skips the four 32-bit words of SampleInfo. The reads below are 23 values of 2 bytes, ending
    // at byte 62 of the block, the full header size.
    const uint8_t* words = block + 16;
    for (int i = 0; i < 16; ++i)
        info.maCoefficients[i] = ReadS16(words + 2 * i);
    info.muGain = ReadU16(words + 32);
    info.muPredScale = ReadU16(words + 34);
    info.miHistory1 = ReadS16(words + 36);
    info.miHistory2 = ReadS16(words + 38);
    info.muLoopPredScale = ReadU16(words + 40);
    info.miLoopHistory1 = ReadS16(words + 42);
    info.miLoopHistory2 = ReadS16(words + 44);
    return true;
}

const uint8_t* Bank::GetSampleData(unsigned short sample) const
{
    if (!mbLoaded || sample >= muEntryCount)
        return nullptr;
    // The offset is a multiple of 8 and the image is 8-byte aligned, so the returned address is
    // aligned too.
    return mpSampleData + BankSampleDataOffset(ReadU32(mpIndexTable + sample * kBankIndexEntrySize));
}

} // namespace Sound
} // namespace Qorv
