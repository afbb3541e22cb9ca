/*
 * Builds sound banks in memory, loads them through the engine and compares what comes back with
 * what was written. An image travels by way of a scratch disc and is opened by path, while its
 * index table is handed to the load straight from memory. A bank must first be allocated from the
 * pool that the sound manager sets up, and its contents can be unloaded without giving the bank
 * back. Most byte positions in the checks follow from one two-sample bank, whose blocks start at 0
 * and 104.
 */
#include "engine/sound/Bank.h"

#include "engine/core/text/Language.h"
#include "engine/sound/Device.h"
#include "engine/sound/SoundMgr.h"
#include "platform/Log.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/sound/BankWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qorv::Sound;
using Qorv::Tools::BankWriter;
using Qorv::Tools::SBankSampleBlock;

namespace {

// Keeps a sound manager and a scratch disc for the length of one test. The current language is
// global state, so TearDown puts it back for the tests that follow one which changed it.
class BankTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitStruct record;
        // Eight banks give indices 0 to 7. The pool test counts on this number to fill the pool,
        // and the other tests have to free banks they allocate in a loop.
        record.uNumBanks = 8;
        SoundMgr::Init(record); // the device and its tokens
    }
    void TearDown() override
    {
        SoundMgr::Shutdown();
        Qorv::SetCurrentLanguage("ENG");
    }

    // Writes the bank's image as "AUDIO/VBK/ENG/<name>.vbk" and gives its path.
    std::string Put(const std::string& name, const std::vector<uint8_t>& image)
    {
        // The file gets the extension but the returned path does not, because the load appends it.
        // The disc is mounted again after each write so that the new file can be found.
        mDisc.Write(std::string(kBankDirectory) + "ENG/" + name + kBankFileExtension, image);
        mDisc.Mount();
        return std::string(kBankDirectory) + "ENG/" + name;
    }

    // Dereferences the result unchecked, so a bank must be free: a full pool yields 255, which is
    // not the index of any of the eight banks.
    Bank& Allocated() { return *Bank::GetBank(Bank::BankAllocate()); }

    DiscScratch mDisc;
};

// A block whose every header field holds a value of its own.
SBankSampleBlock DistinctBlock()
{
    SBankSampleBlock block;
    // Positions count nibbles, in the order loop start, loop end, end, start: the loop runs from
    // 34 to 63 and the sample from 2 to 65. The 40 data bytes below hold nibbles 0 to 79, so all
    // of these are in range.
    block.info = {0x22, 0x3F, 0x41, 0x2};
    for (int i = 0; i < 16; ++i)
        block.adpcm.maCoefficients[i] = int16_t(-1000 * i + 7);
    block.adpcm.muGain = 0x1234;
    block.adpcm.muPredScale = 0x0047;
    // Negative and extreme values such as -32768 would expose a lost sign or swapped bytes.
    block.adpcm.miHistory1 = -2;
    block.adpcm.miHistory2 = 30000;
    block.adpcm.muLoopPredScale = 0x0063;
    block.adpcm.miLoopHistory1 = -32768;
    block.adpcm.miLoopHistory2 = 513;
    // The 40 bytes all differ, even after the value wraps past 255 at i = 37, so data read from a
    // shifted position cannot match.
    for (int i = 0; i < 40; ++i)
        block.data.push_back(uint8_t(i * 7 + 1));
    block.mfSampleRate = 22050.0f;
    block.muFlags = kBankSampleFlagLoop;
    block.muUnused = 0xCAFEF00D;
    return block;
}

BankWriter TwoSampleBank()
{
    BankWriter writer;
    writer.AddBlock(DistinctBlock());
    // A sawtooth that climbs from -10000 to 9500 and restarts every 40 samples, giving the encoder
    // something other than silence.
    std::vector<int16_t> tone(300);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t((i % 40) * 500 - 10000);
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // the writer.
    EXPECT_TRUE(writer.AddSample(tone, 32000.0f));
    return writer;
}

} // namespace

TEST_F(BankTest, WrittenBankReadsBackEveryFieldWithTheTableKeptAsRead)
{
    BankWriter writer = TwoSampleBank();
    const std::vector<uint8_t> image = writer.BuildImage();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    ASSERT_EQ(0u, image.size() % kBankImageAlignment);
    Bank& bank = Allocated();
    ASSERT_TRUE(bank.Load(Put("Round", image).c_str(), table.data(), uint32_t(table.size()), 0, false));

    EXPECT_TRUE(bank.IsLoaded());
    EXPECT_EQ(2u, bank.GetEntryCount());
    // The table is kept byte for byte as it was passed in; the getters convert a field each time
    // it is asked for.
    EXPECT_EQ(0, std::memcmp(table.data(), bank.GetIndexTable(), table.size()));
    EXPECT_EQ(image, std::vector<uint8_t>(bank.GetImage(), bank.GetImage() + bank.GetImageSize()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bank.GetImage()) % kBankImageAlignment);

    const SBankSampleBlock written = DistinctBlock();
    Bank::IndexTableEntry entry;
    ASSERT_TRUE(bank.GetEntry(0, entry));
    EXPECT_EQ(0u, entry.muOffset);
    EXPECT_EQ(22050.0f, entry.mfSampleRate);
    EXPECT_EQ(0xCAFEF00Du, entry.muUnused);
    EXPECT_EQ(kBankSampleFlagLoop, entry.muFlags);
    SampleInfo info;
    ASSERT_TRUE(bank.GetSampleInfo(0, info));
    EXPECT_EQ(written.info.muLoopStart, info.muLoopStart);
    EXPECT_EQ(written.info.muLoopEnd, info.muLoopEnd);
    EXPECT_EQ(written.info.muEnd, info.muEnd);
    EXPECT_EQ(written.info.muStart, info.muStart);
    ADPCMInfo adpcm;
    ASSERT_TRUE(bank.GetADPCMInfo(0, adpcm));
    EXPECT_EQ(0, std::memcmp(written.adpcm.maCoefficients, adpcm.maCoefficients, sizeof(adpcm.maCoefficients)));
    EXPECT_EQ(written.adpcm.muGain, adpcm.muGain);
    EXPECT_EQ(written.adpcm.muPredScale, adpcm.muPredScale);
    EXPECT_EQ(written.adpcm.miHistory1, adpcm.miHistory1);
    EXPECT_EQ(written.adpcm.miHistory2, adpcm.miHistory2);
    EXPECT_EQ(written.adpcm.muLoopPredScale, adpcm.muLoopPredScale);
    EXPECT_EQ(written.adpcm.miLoopHistory1, adpcm.miLoopHistory1);
    EXPECT_EQ(written.adpcm.miLoopHistory2, adpcm.miLoopHistory2);
    EXPECT_EQ(bank.GetImage() + 64, bank.GetSampleData(0)); // (0 + 69) & ~7
    EXPECT_EQ(0, std::memcmp(written.data.data(), bank.GetSampleData(0), written.data.size()));

    // The second block starts on the next 8-byte boundary after the first's data.
    ASSERT_TRUE(bank.GetEntry(1, entry));
    EXPECT_EQ(64u + 40u, entry.muOffset);
    // Sample data starts at (offset + 69) & ~7. For offset 104 that is 173 rounded down to 168,
    // again 64 bytes after the start of the block.
    EXPECT_EQ(bank.GetImage() + 104 + 64, bank.GetSampleData(1));
    EXPECT_EQ(32000.0f, bank.GetSampleRate(1));
    EXPECT_EQ(32000.0f, bank.GetSampleRate(1)); // swapped per use, never in place
    // Index 2 is one past the last sample. Each getter has its own answer for that: a rate of 0, a
    // null pointer or false.
    EXPECT_EQ(0.0f, bank.GetSampleRate(2));
    EXPECT_EQ(nullptr, bank.GetSampleData(2));
    EXPECT_FALSE(bank.GetSampleInfo(2, info));
}

// A table that ends in part of an entry loads its whole entries and ignores
// the rest, with a warning; one shorter than an entry loads none.
TEST_F(BankTest, TableEndingInPartOfAnEntryLoadsItsWholeEntries)
{
    BankWriter writer = TwoSampleBank();
    const std::string path = Put("Tail", writer.BuildImage());
    const std::vector<uint8_t> whole = writer.BuildIndexTable();
    // An entry takes 16 bytes. The first table has 32 + 8 = 40 bytes and gives two entries; the
    // second has 12 bytes and gives none, yet its load still succeeds.
    const struct
    {
        std::vector<uint8_t> table;
        uint32_t entries;
    } cases[] = {{writer.BuildIndexTable(8), 2}, {std::vector<uint8_t>(whole.begin(), whole.begin() + 12), 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table.size());
        // Taken anew for each case, so that the check below sees exactly one more warning per
        // load.
        const unsigned int warnings = Qorv::Log::GetWarningCount();
        Bank& bank = Allocated();
        ASSERT_TRUE(bank.Load(path.c_str(), c.table.data(), uint32_t(c.table.size()), 0, false));
        EXPECT_EQ(warnings + 1, Qorv::Log::GetWarningCount());
        EXPECT_TRUE(bank.IsLoaded());
        EXPECT_EQ(c.entries, bank.GetEntryCount());
        for (unsigned short sample = 0; sample < 2; ++sample)
        {
            SampleInfo info;
            EXPECT_EQ(sample < c.entries, bank.GetSampleInfo(sample, info)) << sample;
        }
        bank.Free();
    }
    ASSERT_EQ(40u, cases[0].table.size());
    Bank& bank = Allocated();
    ASSERT_TRUE(bank.Load(path.c_str(), cases[0].table.data(), 40, 0, false));
    // Compares the 32 bytes of whole entries only; the 8 bytes after them are left out.
    EXPECT_EQ(0, std::memcmp(whole.data(), bank.GetIndexTable(), whole.size()));
    EXPECT_EQ(32000.0f, bank.GetSampleRate(1));
    EXPECT_EQ(bank.GetImage() + 104 + 64, bank.GetSampleData(1));
    EXPECT_EQ(nullptr, bank.GetSampleData(2));
}

TEST_F(BankTest, SecondLoadFailsAndKeepsTheFirst)
{
    BankWriter writer = TwoSampleBank();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    std::string path = Put("First", writer.BuildImage());
    Bank& bank = Allocated();
    ASSERT_TRUE(bank.Load(path.c_str(), table.data(), uint32_t(table.size()), 0, false));
    const uint8_t* image = bank.GetImage();

    // Passes a table of 16 bytes, one entry, so a load that wrongly took effect would show as a
    // count of 1 instead of 2.
    EXPECT_FALSE(bank.Load(path.c_str(), table.data(), 16, 0, false));
    EXPECT_TRUE(bank.IsLoaded());
    EXPECT_EQ(2u, bank.GetEntryCount());
    EXPECT_EQ(image, bank.GetImage());

    // Unload drops the image and the table but the bank stays allocated to its owner; Free is what
    // returns it to the pool.
    bank.Unload();
    EXPECT_FALSE(bank.IsLoaded());
    EXPECT_EQ(0u, bank.GetEntryCount());
    EXPECT_EQ(nullptr, bank.GetImage());
    EXPECT_EQ(nullptr, bank.GetIndexTable());
    EXPECT_TRUE(bank.IsAllocated());
    bank.Unload(); // nothing left to free
    EXPECT_EQ(0u, bank.GetEntryCount());
}

TEST_F(BankTest, BadTablesAndFilesFailTheLoadAndLeaveTheBankUnloaded)
{
    BankWriter writer = TwoSampleBank();
    const std::vector<uint8_t> image = writer.BuildImage();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    // Takes the bytes by value, so each case damages a copy of its own and the shared image and
    // table stay intact. The word is written highest byte first, the order of the bank format.
    auto withWord = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (24 - 8 * i));
        return bytes;
    };
    // The first block's data starts at 64 and takes 40 bytes, so the second block starts at 104
    // and its data at 168.
    const uint32_t secondBlock = 104;
    // Byte 16 of the table is the second entry's offset. An offset 56 short of the file's end puts
    // the data, 64 further on, 8 bytes past it. For 0xFFFFFFF8, a 32-bit sum with 69 wraps to 61
    // and rounds down to 56, which looks in range, so the check must not rely on that sum. For the
    // end position, the data from 168 on holds 2 * (size - 168) nibbles counted from 0, so that
    // very number is the first one outside.
    const struct
    {
        const char* what;
        std::vector<uint8_t> image;
        std::vector<uint8_t> table;
        unsigned int tableSize;
        // Ties a row to the intended check, since another check could also refuse the load. In the
        // backwards loop the start becomes 0x40, nibble 64, one after the loop's end at 63.
        const char* reason = nullptr; // in the error line, when given
    } cases[] = {
        {"an entry at the file's end", image, withWord(table, 16, uint32_t(image.size())), 32},
        {"an entry whose data starts past the end", image, withWord(table, 16, uint32_t(image.size()) - 56), 32},
        {"an entry offset near 4 GB", image, withWord(table, 16, 0xFFFFFFF8u), 32},
        {"an end one nibble past the data", withWord(image, secondBlock + 8, 2 * (uint32_t(image.size()) - 168)), table,
         32},
        {"a start after the end", withWord(image, secondBlock + 12, 344), table, 32, "sample 1 starts at nibble 344"},
        {"an own loop ending past the data", withWord(image, 4, 0x7FFFFFFF), table, 32},
        {"an own loop running backwards", withWord(image, 0, 0x40), table, 32, "sample 0's loop starts at nibble 64"},
        {"a file cut short", std::vector<uint8_t>(image.begin(), image.end() - 9), table, 32},
        {"an empty file", {}, table, 32},
    };
    for (const auto& c : cases)
    {
        Bank& bank = Allocated();
        // A new capture in each round holds only the errors of that round's load.
        QorvTest::LogCapture log;
        EXPECT_FALSE(bank.Load(Put("Bad", c.image).c_str(), c.table.data(), c.tableSize, 0, false)) << c.what;
        const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
        if (c.reason)
        {
            EXPECT_TRUE(errors.size() == 1 && errors[0].find(c.reason) != std::string::npos) << c.what;
        }
        EXPECT_FALSE(bank.IsLoaded()) << c.what;
        EXPECT_EQ(0u, bank.GetEntryCount()) << c.what;
        EXPECT_EQ(nullptr, bank.GetIndexTable()) << c.what;
        EXPECT_EQ(nullptr, bank.GetImage()) << c.what;
        // There are nine cases and eight banks, so without this the last case would find the pool
        // full.
        bank.Free();
    }

    // The path is written out by hand because Put would create the file. The load that follows
    // shows that a failed one leaves the bank fit for use.
    Bank& bank = Allocated();
    EXPECT_FALSE(bank.Load("AUDIO/VBK/ENG/Missing", table.data(), 32, 0, false));
    EXPECT_FALSE(bank.IsLoaded());
    // The same bank loads once the data is whole.
    EXPECT_TRUE(bank.Load(Put("Good", image).c_str(), table.data(), 32, 0, false));
}

TEST_F(BankTest, PathsAreLocalisedAndCutToTheirBuffer)
{
    char path[kBankPathCapacity];
    Qorv::SetCurrentLanguage("FRE");
    ASSERT_TRUE(Bank::MakePath("Weapons", path, sizeof(path)));
    EXPECT_STREQ("AUDIO/VBK/FRE/Weapons", path);
    // An empty name and names holding a slash or backslash are refused, so a name cannot lead out
    // of the language directory.
    EXPECT_FALSE(Bank::MakePath("", path, sizeof(path)));
    EXPECT_FALSE(Bank::MakePath("../Save", path, sizeof(path)));
    EXPECT_FALSE(Bank::MakePath("a/b", path, sizeof(path)));
    EXPECT_FALSE(Bank::MakePath("a\\b", path, sizeof(path)));
    EXPECT_FALSE(Bank::MakePath("Weapons", path, 21)); // no room for the terminator
    // "AUDIO/VBK/FRE/" has 14 characters and "Weapons" 7, so with the terminator 22 is the
    // smallest buffer that works.
    EXPECT_TRUE(Bank::MakePath("Weapons", path, 22));

    // The buffer holds 255 characters and a terminator. The given path is cut to fit first and the
    // extension takes what is left: 252 characters leave room for ".vb", and 255 for nothing.
    const struct
    {
        size_t length;
        const char* appended;
    } cases[] = {{10, ".vbk"}, {251, ".vbk"}, {252, ".vb"}, {253, ".v"}, {254, "."}, {255, ""}, {400, ""}};
    for (const auto& c : cases)
    {
        std::string given(c.length, 'p');
        char file[kBankPathCapacity];
        Bank::MakeFilePath(given.c_str(), file);
        EXPECT_EQ(given.substr(0, 255) + c.appended, std::string(file)) << c.length << " characters";
    }
}

TEST_F(BankTest, LoadOpensTheCutFileName)
{
    BankWriter writer = TwoSampleBank();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    // The directory part has 14 characters, so the path comes to 253 and leaves two for the
    // extension. The file is therefore stored with ".v", the name the load will look for.
    std::string path = "AUDIO/VBK/ENG/" + std::string(253 - 14, 'n');
    mDisc.Write(path + ".v", writer.BuildImage());
    mDisc.Mount();
    EXPECT_TRUE(Allocated().Load(path.c_str(), table.data(), uint32_t(table.size()), 0, false));
}

TEST_F(BankTest, PoolHandsOutFreeBanksInIndexOrderUntilFull)
{
    // Starts from a value that no allocation gives, so that recording bank 0 is visible as a
    // change.
    Device::Instance()->muLastAllocatedBank = 0xFF;
    for (unsigned char i = 0; i < 8; ++i)
    {
        EXPECT_EQ(i, Bank::BankAllocate());
        EXPECT_EQ(i, Device::Instance()->muLastAllocatedBank);
        EXPECT_EQ(i, Bank::GetBank(i)->GetIndex());
    }
    EXPECT_EQ(255, Bank::BankAllocate());
    // A failed allocation leaves the last allocated index alone.
    EXPECT_EQ(7, Device::Instance()->muLastAllocatedBank);
    EXPECT_EQ(nullptr, Bank::GetBank(8));

    // Bank 3 is now the only free one, so the next allocation has to return it.
    Bank::GetBank(3)->Free();
    EXPECT_EQ(3, Bank::BankAllocate());
    EXPECT_EQ(3, Device::Instance()->muLastAllocatedBank);

    BankWriter writer = TwoSampleBank();
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    // Loads one bank before the reset, to show that resetting also unloads the contents and does
    // not merely mark banks as free.
    ASSERT_TRUE(Bank::GetBank(5)->Load(Put("Pool", writer.BuildImage()).c_str(), table.data(), 32, 0, false));
    Bank::ResetBanks();
    for (unsigned char i = 0; i < 8; ++i)
    {
        EXPECT_FALSE(Bank::GetBank(i)->IsAllocated());
        EXPECT_FALSE(Bank::GetBank(i)->IsLoaded());
    }
    EXPECT_EQ(nullptr, Bank::GetBank(5)->GetImage());
}
