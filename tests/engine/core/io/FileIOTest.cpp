/*
 * Exercises the file layer over a scratch directory mounted as the disc: handles, path lookup,
 * synchronous and asynchronous reads, seeks, directory listing and the detail codes that tell
 * failures apart. Each fixture test gets a fresh scratch disc, opens files by path relative to its
 * root, and compares what it reads with the pattern the disc was written from. Some tests go one
 * level lower and queue commands on the host disc directly, or switch on its read failure to
 * follow an error upwards. The mounted root and the failure switch are shared by the whole
 * process, so tests have to put them back.
 */
#include "engine/core/io/FileIO.h"

#include "engine/core/io/FileIODevice.h"
#include "engine/core/system/Status.h"
#include "platform/HostDisc.h"
#include "tests/support/DiscRootReset.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Qorv;

namespace {

// Holds the scratch disc for one test. The sizes matter to the tests: five bytes for reads past
// the end, 40 for a length that is no multiple of 32, and 50000 for reads larger than the cached
// chunk.
class FileIOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDisc.Write("five.bin", std::string("HELLO"));
        mDisc.Write("forty.bin", PatternBytes(40));
        mDisc.Write("big.bin", PatternBytes(50000));
        mDisc.Write("Levels/Start.STREAM", std::string("level"));
        mDisc.Mount();
    }
    // The failure switch outlives a test object, so it is turned off here, which also runs after a
    // fatal assertion. Left on, it would fail the reads of later tests.
    void TearDown() override { Platform::DiscSetReadFailure(false); }

    FileIO::File* Open(const char* path, Status* status = nullptr)
    {
        return FileIO::Open(FileIO::kDevice0, path, FileIO::kOpenFlagsRead, status);
    }

    DiscScratch mDisc;
};

} // namespace

TEST_F(FileIOTest, NinthOpenFailsWithDetail7AndAClosedHandleIsReused)
{
    FileIO::File* files[8];
    for (FileIO::File*& file : files)
    {
        file = Open("five.bin");
        ASSERT_NE(nullptr, file);
    }
    Status status;
    EXPECT_EQ(nullptr, Open("five.bin", &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(7u, status.Detail());
    // Closing one handle frees its slot, and the next open returns the same pointer. That makes
    // files[3] valid again, so the loop below closes eight open handles and none twice.
    FileIO::Close(files[3], nullptr);
    EXPECT_EQ(files[3], Open("five.bin"));
    for (FileIO::File* file : files)
        FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, AMissingPathFailsWithDetail6AndLeavesTheHandleFree)
{
    Status status;
    EXPECT_EQ(nullptr, Open("missing.bin", &status));
    EXPECT_EQ(6u, status.Detail());
    FileIO::File* first = Open("five.bin");
    ASSERT_NE(nullptr, first);
    FileIO::Close(first, nullptr);
}

TEST_F(FileIOTest, PathsAreCaseInsensitiveAndConfinedToTheRoot)
{
    std::filesystem::create_symlink("/etc/hostname", mDisc.Root() + "/link.txt");
    // This link points from Levels back to the root, so a scan that followed it would go round
    // without end.
    std::filesystem::create_directory_symlink("..", mDisc.Root() + "/Levels/up");
    {
        QorvTest::LogCapture log;
        // The links were made after SetUp mounted the disc, so it is mounted again, with the log
        // capture already in place to catch the warnings that mounting gives.
        mDisc.Mount();
        EXPECT_EQ((std::vector<std::string>{"HostDisc: 'Levels/up' is a symbolic link; skipped",
                                            "HostDisc: 'link.txt' is a symbolic link; skipped"}),
                  log.Texts(Log::kWarning));
    }
    // Either separator, a leading "./" and doubled slashes are accepted. A leading slash and ".."
    // are refused even where the path would stay inside the root: "Levels/../five.bin" would
    // otherwise name a file that exists. A directory does not open as a file.
    struct
    {
        const char* path;
        bool opens;
    } cases[] = {
        {"levels/start.stream", true},
        {"LEVELS\\START.stream", true},
        {"./Levels//Start.stream", true},
        {"/five.bin", false},
        {"../five.bin", false},
        {"Levels/../five.bin", false},
        {"Levels\\..\\five.bin", false},
        {"link.txt", false},
        {"Levels", false},
    };
    for (const auto& c : cases)
    {
        Status status;
        FileIO::File* file = Open(c.path, &status);
        EXPECT_EQ(c.opens, file != nullptr) << c.path;
        if (!c.opens)
        {
            EXPECT_EQ(6u, status.Detail()) << c.path;
        }
        // For the refused paths this passes a null handle, so Close has to accept one.
        FileIO::Close(file, nullptr);
    }
}

TEST_F(FileIOTest, ReadsStopAtTheEndOfTheFile)
{
    FileIO::File* file = Open("five.bin");
    char buffer[16] = {};
    Status status;
    // A short read is a success here: 10 bytes are asked for, 5 are delivered and the status stays
    // good. The zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(5u, FileIO::Read(file, buffer, 10, &status));
    EXPECT_TRUE(status.Succeeded());
    EXPECT_STREQ("HELLO", buffer);
    EXPECT_EQ(0u, FileIO::Read(file, buffer, 10, &status));
    EXPECT_EQ(5u, FileIO::GetPosition(file, nullptr));
    FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, AnAlignedReadPastTheEndGoesStraightToTheCallerAndDeliversOnlyTheFile)
{
    FileIO::File* file = Open("forty.bin");
    alignas(32) uint8_t buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The counter runs on across tests, so the difference between two readings is what counts.
    uint64_t reads = Platform::DiscReadCount();
    EXPECT_EQ(40u, FileIO::Read(file, buffer, 64, nullptr));
    EXPECT_EQ(1u, Platform::DiscReadCount() - reads);
    EXPECT_EQ(40u, FileIO::GetPosition(file, nullptr));
    EXPECT_EQ(0, std::memcmp(PatternBytes(40).data(), buffer, 40));
    // The file ends at 40 while the request runs to 64. The fill byte shows that nothing past the
    // file's end reached the caller's buffer.
    EXPECT_EQ(0xEE, buffer[40]);
    FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, SmallUnalignedReadsAreServedFromOneCachedChunk)
{
    FileIO::File* file = Open("big.bin");
    std::vector<uint8_t> expected = PatternBytes(50000);
    uint8_t buffer[101];
    uint64_t reads = Platform::DiscReadCount();
    // The two reads cover bytes 0 to 199 and must cost one host read between them, so the second
    // has to come from the cache.
    EXPECT_EQ(100u, FileIO::Read(file, buffer + 1, 100, nullptr));
    EXPECT_EQ(100u, FileIO::Read(file, buffer + 1, 100, nullptr));
    EXPECT_EQ(1u, Platform::DiscReadCount() - reads);
    EXPECT_EQ(0, std::memcmp(expected.data() + 100, buffer + 1, 100));

    std::vector<uint8_t> rest(50000);
    FileIO::Seek(file, FileIO::kSeekStart, 3, nullptr);
    // Starting at 3 and writing to an odd address, the read has to span the whole rest of the
    // file, 50000 - 3 = 49997 bytes, without a gap where one cached chunk ends and the next
    // begins.
    EXPECT_EQ(49997u, FileIO::Read(file, rest.data() + 1, 49997, nullptr));
    EXPECT_EQ(0, std::memcmp(expected.data() + 3, rest.data() + 1, 49997));
    FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, SeeksClampIntoTheFile)
{
    struct
    {
        FileIO::SeekPosition from;
        int offset;
        uint32_t expected;
    } cases[] = {
        {FileIO::kSeekStart, 100, 40}, {FileIO::kSeekStart, -5, 0},   {FileIO::kSeekCurrent, -30, 0},
        {FileIO::kSeekEnd, 0, 40},     {FileIO::kSeekEnd, -4, 36},    {FileIO::kSeekEnd, 4, 40},
        {FileIO::kSeekStart, 12, 12},  {FileIO::kSeekCurrent, 8, 18},
    };
    FileIO::File* file = Open("forty.bin");
    FileIO::Seek(file, FileIO::kSeekStart, 10, nullptr);
    for (const auto& c : cases)
    {
        // The previous case left the position somewhere else, so relative seeks first go back to
        // 10, the base their expected values assume.
        if (c.from == FileIO::kSeekCurrent)
            FileIO::Seek(file, FileIO::kSeekStart, 10, nullptr);
        FileIO::Seek(file, c.from, c.offset, nullptr);
        EXPECT_EQ(c.expected, FileIO::GetPosition(file, nullptr)) << c.from << " " << c.offset;
    }
    FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, HandleAndDeviceErrorsCarryTheirDetails)
{
    Status status;
    char buffer[4];
    EXPECT_EQ(0u, FileIO::Read(nullptr, buffer, 4, &status));
    EXPECT_EQ(2u, status.Detail());
    EXPECT_EQ(nullptr, FileIO::Open(static_cast<FileIO::DeviceId>(7), "five.bin", FileIO::kOpenFlagsRead, &status));
    EXPECT_EQ(3u, status.Detail());
    EXPECT_EQ(nullptr, FileIO::GetDeviceFromId(static_cast<FileIO::DeviceId>(2), &status));
    EXPECT_EQ(3u, status.Detail());
    EXPECT_FALSE(FileIO::RegisterDevice(FileIO::kDevice1, FileIO::GetDeviceFromId(FileIO::kDevice0, nullptr), &status));
    EXPECT_EQ(4u, status.Detail());
    // This handle did not come from Open and belongs to no device, so closing it gives the same
    // detail as an unknown device id.
    FileIO::File orphan;
    FileIO::Close(&orphan, &status);
    EXPECT_EQ(3u, status.Detail());
}

TEST_F(FileIOTest, AFailedHostReadFailsTheWholeRead)
{
    FileIO::File* file = Open("big.bin");
    uint8_t buffer[64];
    FileIO::Seek(file, FileIO::kSeekStart, 30000, nullptr); // outside the cached window
    // The switch goes on after the open and the seek, so the read is the step that fails.
    Platform::DiscSetReadFailure(true);
    Status status;
    EXPECT_EQ(0u, FileIO::Read(file, buffer, 64, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(5u, status.Detail());
    // A failed read consumes nothing: the position stays where the seek put it.
    EXPECT_EQ(30000u, FileIO::GetPosition(file, nullptr));
    FileIO::Close(file, nullptr);
}

// A headless run waits for the disc between frames, so waiting for it must
// also cover the reads that a finished read's callback queues.
TEST_F(FileIOTest, WaitingForAnIdleDiscCoversReadsQueuedByCallbacks)
{
    struct SChain
    {
        Platform::SDiscCommand first, second;
        uint8_t bytes[10] = {};
        // Atomic because the callbacks count on the disc's thread while the test thread reads the
        // total.
        std::atomic<int> finished{0};
    } chain;
    const int descriptor = Platform::DiscOpen(Platform::DiscLookup("big.bin"));
    ASSERT_GE(descriptor, 0);
    // Both commands read five bytes through one descriptor. The second differs in its offset and
    // destination, so together they fill the ten bytes in file order.
    for (Platform::SDiscCommand* command : {&chain.first, &chain.second})
    {
        command->descriptor = descriptor;
        command->count = 5;
        command->user = &chain;
    }
    chain.first.destination = chain.bytes;
    chain.second.destination = chain.bytes + 5;
    chain.second.offset = 5;
    chain.second.done = [](long, void* user) { ++static_cast<SChain*>(user)->finished; };
    // The callbacks are plain functions without captures, so the chain reaches them through the
    // user pointer. This one queues the second read before it counts itself, so there is no moment
    // when it counts as finished with its successor not yet queued.
    chain.first.done = [](long, void* user) {
        SChain* self = static_cast<SChain*>(user);
        // Give the waiter every chance to see an empty queue between the two.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Platform::DiscReadAsync(&self->second));
        ++self->finished;
    };
    ASSERT_TRUE(Platform::DiscReadAsync(&chain.first));
    Platform::DiscWaitIdle();
    // A wait that returned in the gap between the two reads would find a count of 0 or 1 here.
    EXPECT_EQ(2, chain.finished.load());
    // The commands live on this stack frame, so the disc must be done with them before the test
    // returns.
    EXPECT_FALSE(Platform::DiscCommandPending(&chain.second));
    EXPECT_EQ(0, std::memcmp(PatternBytes(10).data(), chain.bytes, 10));
    Platform::DiscClose(descriptor);
}

TEST_F(FileIOTest, TheDiscRefusesWrites)
{
    FileIO::File* file = Open("five.bin");
    Status status;
    EXPECT_EQ(0u, FileIO::Write(file, "x", 1, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    FileIO::Close(file, nullptr);
}

TEST_F(FileIOTest, ExistenceAndStatTellFilesFromDirectories)
{
    EXPECT_TRUE(FileIO::FileExists(FileIO::kDevice0, "FIVE.BIN", false, nullptr));
    // The third argument lets directories count as existing. Without it a directory is reported as
    // absent, although the path itself is found.
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "levels", false, nullptr));
    EXPECT_TRUE(FileIO::FileExists(FileIO::kDevice0, "levels", true, nullptr));
    Status status;
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "nothing", true, &status));
    EXPECT_EQ(6u, status.Detail());
    FileIO::StatInfo info;
    FileIO::Stat(FileIO::kDevice0, "forty.bin", &info, &status);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(0u, info.type);
    EXPECT_EQ(40u, info.size);
}

TEST_F(FileIOTest, ClearingTheRootLeavesNoDiscUntilOneIsMounted)
{
    FileIO::ClearDiscRoot();
    // With no disc mounted the root is an empty string, not a null pointer.
    EXPECT_STREQ("", FileIO::GetDiscRoot());
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "FIVE.BIN", false, nullptr));
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "levels", true, nullptr));
    mDisc.Mount();
    EXPECT_TRUE(FileIO::FileExists(FileIO::kDevice0, "FIVE.BIN", false, nullptr));
}

// The per-test reset mounts again the disc a test started on, or none.
TEST_F(FileIOTest, TheTestResetPutsBackTheDiscTheTestStartedOn)
{
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    QorvTest::DiscRootReset reset;
    DiscScratch other;
    other.Write("other.bin", std::string("x"));
    // Creating the other disc took over the mount, so this one is mounted again to be the disc the
    // simulated test starts on.
    mDisc.Mount(); // the scratch disc mounted itself

    // The reset notes the root that is mounted at the start and puts it back at the end, so the
    // swap to the other disc has to fall between the two calls.
    reset.OnTestStart(test);
    other.Mount();
    reset.OnTestEnd(test);
    EXPECT_EQ(mDisc.Root(), FileIO::GetDiscRoot());
    EXPECT_TRUE(FileIO::FileExists(FileIO::kDevice0, "five.bin", false, nullptr));
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "other.bin", false, nullptr));

    // The second round starts with nothing mounted, and the reset has to return to that state
    // instead of keeping the disc that was mounted in between.
    FileIO::ClearDiscRoot();
    reset.OnTestStart(test);
    other.Mount();
    reset.OnTestEnd(test);
    EXPECT_STREQ("", FileIO::GetDiscRoot());
    EXPECT_FALSE(FileIO::FileExists(FileIO::kDevice0, "other.bin", false, nullptr));
}

TEST_F(FileIOTest, DirectoriesListTheirEntriesUntilDetail6)
{
    FileIO::Dir* dir = FileIO::OpenDir(FileIO::kDevice0, "", nullptr);
    ASSERT_NE(nullptr, dir);
    std::vector<std::string> names;
    FileIO::DirEntry entry;
    Status status;
    // The end of the listing is reported as a failed read with detail 6, the same detail as a
    // missing path, so the loop's exit alone does not tell the end from an error.
    while (FileIO::ReadDir(dir, &entry, &status))
        names.push_back(entry.name);
    EXPECT_EQ(6u, status.Detail());
    // Entries come in byte order, where capitals sort before small letters, and keep the case they
    // have on the host even though lookups ignore it.
    EXPECT_EQ((std::vector<std::string>{"Levels", "big.bin", "five.bin", "forty.bin"}), names);
    FileIO::CloseDir(dir, nullptr);

    // Directories have eight handles, and running out of them gives detail 8, where running out of
    // file handles gives 7.
    FileIO::Dir* dirs[8];
    for (FileIO::Dir*& d : dirs)
        d = FileIO::OpenDir(FileIO::kDevice0, "levels", nullptr);
    EXPECT_EQ(nullptr, FileIO::OpenDir(FileIO::kDevice0, "levels", &status));
    EXPECT_EQ(8u, status.Detail());
    for (FileIO::Dir* d : dirs)
        FileIO::CloseDir(d, nullptr);
}

TEST(FileIOSeparators, BackslashesBecomeSlashesAndRunsCollapse)
{
    // An array rather than a pointer to a literal, because the path is rewritten in place. The
    // escaped text holds two backslashes, which become two slashes and then collapse into one,
    // just as the existing pair does.
    char path[] = "A\\\\B//c";
    FileIO::CorrectFileSeparators(path);
    EXPECT_STREQ("A/B/c", path);
}

TEST_F(FileIOTest, AsynchronousReadsReportTheirProgress)
{
    FileIO::File* file = Open("big.bin");
    // A handle that has not yet been given an asynchronous read reports 4, which differs from both
    // done and failed.
    EXPECT_EQ(4u, FileIO::GetAsyncStatus(file, nullptr));
    std::vector<uint8_t> buffer(4096);
    FileIO::Seek(file, FileIO::kSeekStart, 1024, nullptr);
    Status status;
    FileIO::ReadAsync(file, buffer.data(), 4096, &status);
    EXPECT_TRUE(status.Succeeded());
    // An asynchronous read does not advance the handle's position: it stays at 1024, where the
    // seek put it.
    EXPECT_EQ(1024u, FileIO::GetPosition(file, nullptr));
    while (FileIO::GetAsyncStatus(file, nullptr) == FileIO::kAsyncBusy)
        std::this_thread::yield();
    EXPECT_EQ(0u, FileIO::GetAsyncStatus(file, nullptr));
    EXPECT_EQ(0, std::memcmp(PatternBytes(50000).data() + 1024, buffer.data(), 4096));

    Platform::DiscSetReadFailure(true);
    // The request is accepted and the failure shows up later, as a final status of 2 where a
    // finished read gives 0.
    FileIO::ReadAsync(file, buffer.data(), 4096, nullptr);
    while (FileIO::GetAsyncStatus(file, nullptr) == FileIO::kAsyncBusy)
        std::this_thread::yield();
    EXPECT_EQ(2u, FileIO::GetAsyncStatus(file, nullptr));
    FileIO::Close(file, nullptr);
}

// Reads issued back to back on one handle, and on a handle closed and taken
// again at once: a request is refused while the previous one is pending, never
// redirects it, and the worker is finished with a command once it reports done.
TEST_F(FileIOTest, BackToBackAsynchronousReadsKeepTheirOwnBuffers)
{
    const std::vector<uint8_t> expected = PatternBytes(50000);
    for (int round = 0; round < 200; ++round)
    {
        FileIO::File* file = Open("big.bin");
        ASSERT_NE(nullptr, file);
        // Offsets run from 0 to 63 * 512 = 32256 and then repeat, so a 512-byte read always lies
        // well inside the 50000-byte file.
        const uint32_t offset = (round % 64) * 512;
        std::vector<uint8_t> first(512, 0), second(512, 0);
        FileIO::Seek(file, FileIO::kSeekStart, static_cast<int>(offset), nullptr);
        Status status, again;
        FileIO::ReadAsync(file, first.data(), 512, &status);
        ASSERT_TRUE(status.Succeeded());
        // Whether this request is taken depends on whether the first has finished, so the test
        // allows both. There is no seek between them and reads leave the position alone, so an
        // accepted request reads the same bytes as the first.
        FileIO::ReadAsync(file, second.data(), 512, &again);
        while (FileIO::GetAsyncStatus(file, nullptr) == FileIO::kAsyncBusy)
            std::this_thread::yield();
        ASSERT_EQ(0u, FileIO::GetAsyncStatus(file, nullptr));
        EXPECT_EQ(0, std::memcmp(expected.data() + offset, first.data(), 512)) << "round " << round;
        // An accepted request must have filled its own buffer, and a refused one must have left it
        // at zero. Either way the first buffer holds its data, so the second call cannot have
        // redirected the first.
        if (again.Succeeded())
            EXPECT_EQ(0, std::memcmp(expected.data() + offset, second.data(), 512)) << "round " << round;
        else
            EXPECT_EQ(std::vector<uint8_t>(512, 0), second) << "round " << round;
        FileIO::Close(file, nullptr);
    }
}

TEST_F(FileIOTest, CancellingLeavesNoReadWritingTheBuffer)
{
    FileIO::File* file = Open("big.bin");
    std::vector<uint8_t> buffer(32768);
    FileIO::ReadAsync(file, buffer.data(), 32768, nullptr);
    FileIO::CancelAsyncOperation(file, nullptr);
    // The read may have completed before the cancel reached it, so done and cancelled are both
    // valid. Busy is not, because the buffer is about to be reused.
    const uint32_t progress = FileIO::GetAsyncStatus(file, nullptr);
    EXPECT_TRUE(progress == FileIO::kAsyncDone || progress == FileIO::kAsyncCanceled) << progress;
    buffer.assign(buffer.size(), 0); // a read still running would race with this under ThreadSanitizer
    FileIO::Close(file, nullptr);
}
