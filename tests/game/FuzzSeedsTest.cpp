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

namespace fs = std::filesystem;

// Every fuzz harness is run over each of its checked-in seeds, as libFuzzer
// starts it, and must accept every one unmutated. With QORV_WRITE_FUZZ_SEEDS
// set to a directory the generated seeds are written there first, which is
// how fuzz/seeds is made.

namespace {

std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        mPreviousRegion = GetCurrentMemoryRegion();
        QorvFuzz::InitLikeTheGame();
        SetCurrentMemoryRegion(kMemRegionLevel);
    }
    void TearDown() override { SetCurrentMemoryRegion(mPreviousRegion); }

    EMemRegion mPreviousRegion = kMemRegionCore;
};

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
    if (const char* out = std::getenv("QORV_WRITE_FUZZ_SEEDS"))
        writeSeeds(out);
    for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
    {
        SCOPED_TRACE(harness.mpName);
        const std::set<std::string> names = seedNames(harness.mpName);
        EXPECT_FALSE(names.empty());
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
    for (const fs::directory_entry& entry : fs::directory_iterator(QorvTest::SourcePath("fuzz/seeds")))
        directories.insert(entry.path().filename().string());
    EXPECT_EQ(harnesses, directories);
}
