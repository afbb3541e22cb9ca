/*
 * Puts the fuzz harness bodies through their seeds and compares the seed directories and the level
 * dictionary with what the code generates. Seeds reach a body in two ways: as files read back from
 * fuzz/seeds, and as bytes straight from the harness's seed maker. Bodies of harnesses that run
 * the game are not called; for those the seed names are checked. The fixture makes the level
 * memory region current around each test.
 */
#include "framework/main/MemoryLayout.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Every fuzz harness is run over each of its checked-in seeds, as libFuzzer
// starts it, and must accept every one unmutated. With QORV_WRITE_FUZZ_SEEDS
// set to a directory the generated seeds are written there first, which is
// how fuzz/seeds is made.

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so the harness
// body then gets zero bytes.
std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing directory gives an empty set instead of an exception, which the callers' checks then
// report. A set also makes the comparison independent of the order in which the directory lists
// its files.
std::set<std::string> seedNames(const std::string& harness)
{
    std::set<std::string> names;
    const fs::path directory = fs::path(QorvTest::SourcePath("fuzz/seeds")) / harness;
    if (fs::is_directory(directory))
        for (const fs::directory_entry& entry : fs::directory_iterator(directory))
            names.insert(entry.path().filename().string());
    return names;
}

class FuzzSeeds : public testing::Test
{
protected:
    void SetUp() override
    {
        // Read before InitLikeTheGame, so TearDown restores the region from before the fixture
        // whatever that call leaves current.
        mPreviousRegion = GetCurrentMemoryRegion();
        QorvFuzz::InitLikeTheGame();
        SetCurrentMemoryRegion(kMemRegionLevel);
    }
    void TearDown() override { SetCurrentMemoryRegion(mPreviousRegion); }

    EMemRegion mPreviousRegion = kMemRegionCore;
};

// Each harness's directory is emptied first, so a seed that was renamed or dropped leaves no old
// file behind. Other directories under root are not touched.
void writeSeeds(const fs::path& root)
{
    for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
    {
        const fs::path directory = root / harness.mpName;
        fs::remove_all(directory);
        fs::create_directories(directory);
        for (const QorvFuzz::SSeed& seed : harness.mpSeeds())
        {
            std::ofstream out(directory / seed.mName, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.mBytes.data()),
                      static_cast<std::streamsize>(seed.mBytes.size()));
        }
    }
}

} // namespace

TEST_F(FuzzSeeds, EveryHarnessAcceptsEachOfItsSeedsOnEveryRun)
{
    // Done before the loop, so when the variable names fuzz/seeds itself the loop below already
    // reads the new files.
    if (const char* out = std::getenv("QORV_WRITE_FUZZ_SEEDS"))
        writeSeeds(out);
    for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
    {
        SCOPED_TRACE(harness.mpName);
        const std::set<std::string> names = seedNames(harness.mpName);
        EXPECT_FALSE(names.empty());
        // Skipped only after the check above: a harness that runs the game still needs at least
        // one seed.
        if (harness.mbRunsTheGame)
            continue;
        for (const std::string& name : names)
        {
            const std::vector<uint8_t> bytes =
                readFile(fs::path(QorvTest::SourcePath("fuzz/seeds")) / harness.mpName / name);
            // Twice: a run must leave nothing behind that changes the next.
            EXPECT_TRUE(harness.mpBody(bytes.data(), bytes.size())) << name;
            EXPECT_TRUE(harness.mpBody(bytes.data(), bytes.size())) << name << ", second run";
        }
    }
}

// The directories are compared by seed name, not by content; the freshly made bytes are run
// through the body instead.
TEST_F(FuzzSeeds, CheckedInSeedsAreWhatTheSeedMakersMakeForEveryHarness)
{
    std::set<std::string> harnesses;
    for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
    {
        SCOPED_TRACE(harness.mpName);
        harnesses.insert(harness.mpName);
        std::set<std::string> made;
        for (const QorvFuzz::SSeed& seed : harness.mpSeeds())
        {
            made.insert(seed.mName);
            if (!harness.mbRunsTheGame)
            {
                EXPECT_TRUE(harness.mpBody(seed.mBytes.data(), seed.mBytes.size())) << seed.mName;
            }
        }
        EXPECT_EQ(made, seedNames(harness.mpName));
    }
    std::set<std::string> directories;
    // Entries are taken without regard to their kind, so a harness without a directory, a
    // directory without a harness and a stray file each make the sets differ.
    for (const fs::directory_entry& entry : fs::directory_iterator(QorvTest::SourcePath("fuzz/seeds")))
        directories.insert(entry.path().filename().string());
    EXPECT_EQ(harnesses, directories);
}

// libFuzzer takes a dictionary only whole: a word it cannot parse, or one past
// its 64 bytes, fails the run before the first input.
TEST_F(FuzzSeeds, LevelDictionaryHoldsTheRegisteredNamesAndTypeTagsAsLibFuzzerReadsThem)
{
    const QorvFuzz::SHarness* level = QorvFuzz::FindHarness("level");
    ASSERT_TRUE(level != nullptr && level->mpDictionary != nullptr);
    const std::vector<std::string> words = level->mpDictionary();
    const std::set<std::string> unique(words.begin(), words.end());
    EXPECT_EQ(unique.size(), words.size());
    // The terminating zero is part of the word, 15 bytes in all, and has to be added by hand
    // because the literal's own ends the conversion.
    EXPECT_EQ(unique.count(std::string("Fire Sound Ref") + '\0'), 1u);
    // The length is given because a string built from the bare literal would stop at its first
    // zero byte.
    EXPECT_EQ(unique.count(std::string("\0\0\x02\x01", 4)), 1u); // an instance reference's tag
    EXPECT_EQ(unique.count(std::string("\x7F\xC0\0\0", 4)), 1u); // NaN

    // The process id keeps test processes running at the same time from sharing one file.
    const fs::path path = fs::temp_directory_path() / ("qorv-level-" + std::to_string(::getpid()) + ".dict");
    ASSERT_TRUE(QorvFuzz::WriteDictionary(words, path.string()));
    std::ifstream in(path);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);)
    {
        // "..." with printable characters other than quote and backslash, or \xHH.
        ASSERT_GE(line.size(), 2u);
        ASSERT_EQ(line.front(), '"') << line;
        ASSERT_EQ(line.back(), '"') << line;
        std::string word;
        // Walks between the quotes. In "A\x00", seven characters, i = 1 gives A, i = 2 finds the
        // backslash and reads the digits at 4 and 5, and the jump to 6 ends the loop.
        for (size_t i = 1; i + 1 < line.size(); ++i)
        {
            if (line[i] == '\\')
            {
                ASSERT_TRUE(i + 4 < line.size() && line[i + 1] == 'x') << line;
                word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
                continue;
            }
            ASSERT_TRUE(line[i] != '"' && line[i] >= ' ' && line[i] <= '~') << line;
            word += line[i];
        }
        EXPECT_LE(word.size(), 64u) << line;
        read.push_back(word);
    }
    fs::remove(path);
    // Compares order as well as content, so writing and parsing must give back the same list.
    EXPECT_EQ(read, words);
}
