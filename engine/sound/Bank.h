#pragma once
// Sound banks: the short samples that SFX events play.
//
// A bank arrives in two halves. The index table (16 bytes per sample, carried
// by the level stream's "SOUNDBANK" record) says where each sample lies in the
// sample data, a ".vbk" file under "AUDIO/VBK/<language>/" holding every
// sample block back to back. Load copies the table and reads the file whole;
// voices then play the samples in place. Both halves stay big-endian as they
// were read: a field is swapped each time it is used, never in the stored copy.
//
// A sample block at file offset B: SampleInfo (four u32 nibble addresses
// counted from the sample's data), ADPCMInfo (23 u16: coefficients, gain, the
// initial and the loop decoder context), and the DSP-ADPCM data from
// (B + 69) & ~7 on. The image is 8-byte aligned in memory.
//
// Banks form one fixed pool built at start-up; only the main thread uses them.
#include <cstdint>

namespace Qorv {
namespace Sound {

// Format constants, shared with the data tools' writer.
constexpr uint32_t kBankIndexEntrySize = 16;
constexpr uint32_t kBankSampleHeaderSize = 62;
constexpr uint32_t kBankImageAlignment = 8;
constexpr uint32_t kBankSampleFlagLoop = 0x1; // the sample carries its own loop points
constexpr const char* kBankDirectory = "AUDIO/VBK/";
constexpr const char* kBankFileExtension = ".vbk";
constexpr uint32_t kBankPathCapacity = 256; // with the terminator
constexpr uint64_t BankSampleDataOffset(uint64_t blockOffset)
{
    return (blockOffset + 69) & ~uint64_t(7);
}

// Where a sample plays, in nibbles from the start of its data.
struct SampleInfo
{
    uint32_t muLoopStart = 0;
    uint32_t muLoopEnd = 0;
    uint32_t muEnd = 0;   // last played nibble
    uint32_t muStart = 0; // first played nibble
};

// The decoder's state at the sample's start and at its loop start.
struct ADPCMInfo
{
    int16_t maCoefficients[16] = {};
    uint16_t muGain = 0;
    uint16_t muPredScale = 0;
    int16_t miHistory1 = 0;
    int16_t miHistory2 = 0;
    uint16_t muLoopPredScale = 0;
    int16_t miLoopHistory1 = 0;
    int16_t miLoopHistory2 = 0;
};

class Bank
{
public:
    // One sample's index table entry, in host order.
    struct IndexTableEntry
    {
        uint32_t muOffset = 0; // of the sample block in the image
        float mfSampleRate = 0.0f;
        uint32_t muUnused = 0;
        uint32_t muFlags = 0; // kBankSampleFlag...
    };

    // The pool. InitBanks builds it from the persistent token and resets it
    // (a second call replaces it); ShutdownBanks frees every bank and the pool.
    static void InitBanks(unsigned short count);
    static void ShutdownBanks();
    // Every bank, in index order, gets its index and is freed.
    static void ResetBanks();
    // Marks the first free bank allocated and makes it the device's last
    // allocated bank; 255 when every bank is taken (the last one is untouched).
    static unsigned char BankAllocate();
    static Bank* GetBank(unsigned char index); // null out of range
    static unsigned short GetNumBanks();
    static void UpdateBanks();

    // "AUDIO/VBK/<language>/<name>" into out; false when the name is empty,
    // holds a separator or "..", or the path does not fit in capacity bytes.
    static bool MakePath(const char* name, char* out, unsigned int capacity);
    // The file of a bank path: path cut to 255 characters, then as much of
    // ".vbk" as still fits in them.
    static void MakeFilePath(const char* path, char (&out)[kBankPathCapacity]);

    void Allocate() { mbAllocated = 1; }
    void Free(); // unloads first
    // Copies the table (tableSize bytes; a remainder of less than an entry is
    // ignored, with a warning) and reads the bank file of path + ".vbk". False
    // when the bank is loaded already (the first load stays); false, leaving
    // the bank unloaded, when the file is missing, empty, short or reached
    // outside by a sample. The last two arguments are unused here.
    bool Load(const char* path, const void* table, unsigned int tableSize, unsigned char, bool);
    // Frees the table and the image.
    void Unload();
    void Update() {}

    // 0 for a sample outside the table.
    float GetSampleRate(unsigned short sample) const;
    // The parts of a sample, for voices; false (null) when the bank is not
    // loaded or the sample is outside the table.
    bool GetEntry(unsigned short sample, IndexTableEntry& entry) const;
    bool GetSampleInfo(unsigned short sample, SampleInfo& info) const;
    bool GetADPCMInfo(unsigned short sample, ADPCMInfo& info) const;
    const uint8_t* GetSampleData(unsigned short sample) const;

    unsigned char GetIndex() const { return muIndex; }
    bool IsLoaded() const { return mbLoaded != 0; }
    bool IsAllocated() const { return mbAllocated != 0; }
    uint32_t GetEntryCount() const { return muEntryCount; }
    const void* GetIndexTable() const { return mpIndexTable; } // as read, big-endian
    const uint8_t* GetImage() const { return mpSampleData; }
    uint32_t GetImageSize() const { return muSampleDataSize; }

private:
    bool PlatformLoad(const char* path);
    void PlatformUnload();
    bool _checkSample(uint32_t sample, const char* file) const;
    const uint8_t* _block(unsigned short sample) const;

    uint8_t muIndex = 0;
    uint8_t* mpIndexTable = nullptr;
    uint8_t mbLoaded = 0;
    uint8_t mbAllocated = 0;
    uint32_t muEntryCount = 0;
    uint8_t* mpSampleData = nullptr;
    uint32_t muSampleDataSize = 0;

    static Bank* saBanks;
    static unsigned short suNumBanks;
};

} // namespace Sound
} // namespace Qorv
