#include "platform/HostStorage.h"
#include "platform/HostTime.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qorv::Platform;

namespace {

class HostStorage : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(kStorageOk, StorageInit()); }

    // Replaces a file through a handle, as the save paths do.
    int Replace(const char* name, const std::string& bytes)
    {
        SStorageFile file;
        const int created = StorageCreate(name);
        if (created != kStorageOk && created != kStorageExists)
            return created;
        const int opened = StorageOpen(name, kStorageOpenReadWrite, &file);
        if (opened != kStorageOk)
            return opened;
        const int written = StorageWrite(&file, bytes.data(), static_cast<uint32_t>(bytes.size()));
        const int closed = StorageClose(&file);
        return written < 0 ? written : closed;
    }

    QorvTest::StorageScratch mScratch;
};

struct SCompletion
{
    std::atomic<int> miCalls{0};
    std::atomic<int> miResult{0};
};

void recordCompletion(int result, void* user)
{
    auto* completion = static_cast<SCompletion*>(user);
    completion->miResult = result;
    ++completion->miCalls;
}

mode_t permissions(const std::string& path)
{
    struct stat status = {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

} // namespace

TEST_F(HostStorage, CreatesAnOwnerOnlyDirectoryAndFilesAndReadsBackWhatWasWritten)
{
    EXPECT_EQ(0700u, permissions(mScratch.Home()));
    EXPECT_EQ(kStorageOk, StorageCreate("Slot0"));
    EXPECT_FALSE(StorageExists("Slot0")); // a new file appears with its first write
    ASSERT_EQ(kStorageOk, Replace("Slot0", "first"));
    EXPECT_EQ(kStorageExists, StorageCreate("Slot0"));
    EXPECT_EQ(0600u, permissions(mScratch.Home() + "/Slot0"));
    ASSERT_EQ(kStorageOk, Replace("Slot0", "second, longer"));
    ASSERT_EQ(kStorageOk, Replace("Slot0", "third"));
    EXPECT_EQ("third", mScratch.Read("Slot0")); // the file is what was written, nothing of the longer one stays

    SStorageFile file;
    ASSERT_EQ(kStorageOk, StorageOpen("Slot0", kStorageOpenRead, &file));
    char buffer[16] = {};
    EXPECT_EQ(5, StorageRead(&file, buffer, sizeof(buffer)));
    EXPECT_EQ(0, StorageRead(&file, buffer, sizeof(buffer)));
    EXPECT_EQ(kStorageAccess, StorageWrite(&file, "x", 1));
    EXPECT_EQ(kStorageOk, StorageClose(&file));
    EXPECT_EQ(std::vector<std::string>{"Slot0"}, mScratch.Files());
}

TEST_F(HostStorage, AnswersMissingFilesBadNamesAndCallsBeforeInitWithTheirCodes)
{
    SStorageFile file;
    EXPECT_EQ(kStorageNoFile, StorageOpen("Slot3", kStorageOpenRead, &file));
    EXPECT_EQ(kStorageNoFile, StorageOpen("Slot3", kStorageOpenReadWrite, &file));
    // Told in the host's words; a code no host call gave, in its own.
    EXPECT_STREQ(std::strerror(ENOENT), StorageReason(kStorageNoFile));
    EXPECT_STREQ("bad name, handle, slot or size", StorageReason(kStorageInvalid));
    EXPECT_FALSE(StorageExists("Slot3"));
    for (const char* name :
         {"", "../Slot0", "a/b", ".hidden", "/etc/passwd", "name with blank", "0123456789012345678901234567890123"})
    {
        EXPECT_EQ(kStorageInvalid, StorageCreate(name)) << name;
        EXPECT_EQ(kStorageInvalid, StorageOpen(name, kStorageOpenRead, &file)) << name;
    }
    EXPECT_EQ(kStorageInvalid, StorageRead(&file, nullptr, 0)); // never opened
    EXPECT_TRUE(mScratch.Files().empty());

    StorageShutdown();
    char home[256];
    EXPECT_EQ(kStorageNotReady, StorageGetHomeDir(home, sizeof(home)));
    EXPECT_EQ(kStorageNotReady, StorageCreate("Slot0"));
}

// A FIFO or a directory where a save file belongs is refused at once with the
// storage error, never waited on: opening a FIFO to read waits for a writer,
// and to write for a reader. Nothing of them is taken for a save.
TEST_F(HostStorage, AFifoOrDirectoryInPlaceOfAFileIsRefusedWithoutBlocking)
{
    const std::string fifo = mScratch.Home() + "/Slot0";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo((mScratch.Home() + "/.banner.bin.tmp").c_str(), 0600));
    ASSERT_EQ(0, ::mkdir((mScratch.Home() + "/metadata").c_str(), 0700));
    SStorageFile file;
    EXPECT_EQ(kStorageAccess, StorageOpen("Slot0", kStorageOpenRead, &file));
    EXPECT_EQ(kStorageAccess, StorageOpen("Slot0", kStorageOpenReadWrite, &file));
    EXPECT_EQ(kStorageAccess, StorageOpen("metadata", kStorageOpenRead, &file));
    EXPECT_EQ(kStorageAccess, StorageCreate("banner.bin")); // its temporary file is a FIFO
    EXPECT_FALSE(StorageExists("Slot0"));
    EXPECT_FALSE(StorageExists("metadata"));
    EXPECT_EQ(-1, file.miDescriptor);
    struct stat status = {};
    ASSERT_EQ(0, ::lstat(fifo.c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// While commits are held (a forced exit is under way) a file being replaced
// waits whole instead of being cut; released, it goes on.
TEST_F(HostStorage, HeldCommitsWaitUntilReleased)
{
    ASSERT_EQ(kStorageOk, Replace("Slot1", "old"));
    StorageHoldCommits();
    std::atomic<int> result{1};
    std::thread writer([this, &result] { result = Replace("Slot1", "new"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, result.load());
    EXPECT_EQ("old", mScratch.Read("Slot1"));
    StorageReleaseCommits();
    writer.join();
    EXPECT_EQ(kStorageOk, result.load());
    EXPECT_EQ("new", mScratch.Read("Slot1"));
}

// A save directory longer than the host's paths is refused whole, never cut
// into a shorter path that names another directory; the storage then stays
// down until a directory that fits is given.
TEST(HostStorageHome, AnOverlongDirectoryIsRefusedNotCut)
{
    const std::string base =
        std::filesystem::temp_directory_path().string() + "/qorv-longhome-" + std::to_string(::getpid());
    std::string overlong = base;
    while (overlong.size() < 4200)
        overlong += "/abcdefghijklmnopqrstuvwxyz";
    for (size_t length : {overlong.size(), size_t(4096)})
    {
        const std::string path = overlong.substr(0, length);
        EXPECT_EQ(kStorageInvalid, StorageSetHomeDirectory(path.c_str(), nullptr)) << length;
        EXPECT_EQ(kStorageInvalid, StorageInit()) << length;
    }
    EXPECT_FALSE(std::filesystem::exists(base));

    const std::string fits = base + "/saves";
    EXPECT_EQ(kStorageOk, StorageSetHomeDirectory(fits.c_str(), nullptr));
    EXPECT_EQ(kStorageOk, StorageInit());
    StorageShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

// Whatever fails while a file is replaced, the old file stays whole. A commit
// cut after the temporary file is flushed leaves that file aside, as a crash
// would, and the old save in place.
TEST_F(HostStorage, AFailedOrInterruptedWriteLeavesTheOldFileWhole)
{
    const struct
    {
        EStorageFault meFault;
        int miResult;
    } cases[] = {
        {kFaultWriteFails, kStorageCorrupt},
        {kFaultWriteShort, kStorageOk}, // the short count is the write's answer; close keeps the old file
        {kFaultCrashBeforeRename, kStorageFatal},
        {kFaultBusy, kStorageBusy},
        {kFaultCloseFails, kStorageCorrupt}, // the data may not have reached the device
    };
    for (const auto& c : cases)
    {
        mScratch.Write("Slot1", "the old save");
        StorageSetFault(c.meFault);
        EXPECT_EQ(c.miResult, Replace("Slot1", "a brand new save that is longer")) << c.meFault;
        StorageSetFault(kFaultNone);
        EXPECT_EQ("the old save", mScratch.Read("Slot1")) << c.meFault;
    }
    ASSERT_EQ(kStorageOk, Replace("Slot1", "recovered"));
    EXPECT_EQ("recovered", mScratch.Read("Slot1"));

    // Past the rename the new file is in place, but without the directory
    // flush it may not survive a crash: the write is not reported as done.
    StorageSetFault(kFaultDirectorySyncFails);
    EXPECT_EQ(kStorageCorrupt, Replace("Slot1", "not yet durable"));
    StorageSetFault(kFaultNone);
    EXPECT_EQ("not yet durable", mScratch.Read("Slot1"));
}

// A new file cut off before its first commit leaves only its temporary file,
// which the next start removes: no empty file is left to pass for a saved one.
TEST_F(HostStorage, ANewFileCutOffBeforeItsFirstCommitLeavesNothingAfterTheNextStart)
{
    StorageSetFault(kFaultCrashBeforeRename);
    EXPECT_EQ(kStorageFatal, Replace("Slot2", "never committed"));
    StorageSetFault(kFaultNone);
    EXPECT_FALSE(StorageExists("Slot2"));
    EXPECT_EQ(std::vector<std::string>{".Slot2.tmp"}, mScratch.Files());
    mScratch.Write("Slot3", "kept");

    StorageShutdown();
    ASSERT_EQ(kStorageOk, StorageInit());
    EXPECT_EQ(std::vector<std::string>{"Slot3"}, mScratch.Files());
    SStorageFile file;
    EXPECT_EQ(kStorageNoFile, StorageOpen("Slot2", kStorageOpenReadWrite, &file));
}

TEST_F(HostStorage, OpeningForWritingAndClosingWithoutWritingKeepsTheFile)
{
    mScratch.Write("metadata", "kept");
    SStorageFile file;
    ASSERT_EQ(kStorageOk, StorageOpen("metadata", kStorageOpenReadWrite, &file));
    EXPECT_EQ(kStorageOk, StorageClose(&file));
    EXPECT_EQ("kept", mScratch.Read("metadata"));
    EXPECT_EQ(std::vector<std::string>{"metadata"}, mScratch.Files());
}

TEST_F(HostStorage, RunsOneAsynchronousOperationAtATimeAndCommitsTheWriteAtClose)
{
    StorageSetManualCompletion(true);
    mScratch.Write("Slot2", "old");
    SStorageFile writer, reader;
    ASSERT_EQ(kStorageOk, StorageOpen("Slot2", kStorageOpenReadWrite, &writer));
    ASSERT_EQ(kStorageOk, StorageOpen("Slot2", kStorageOpenRead, &reader));
    SCompletion written, read;
    const std::string data = "new save";
    ASSERT_EQ(kStorageOk, StorageWriteAsync(&writer, data.data(), 8, recordCompletion, &written));
    char buffer[8];
    EXPECT_EQ(kStorageBusy, StorageReadAsync(&reader, buffer, 3, recordCompletion, &read));
    EXPECT_EQ(0, written.miCalls.load());

    EXPECT_TRUE(StorageRunPending());
    EXPECT_FALSE(StorageRunPending());
    EXPECT_EQ(1, written.miCalls.load());
    EXPECT_EQ(8, written.miResult.load());
    EXPECT_EQ("old", mScratch.Read("Slot2")); // not replaced before close

    ASSERT_EQ(kStorageOk, StorageReadAsync(&reader, buffer, 8, recordCompletion, &read));
    StorageRunPending();
    EXPECT_EQ(3, read.miResult.load()); // the open reader still sees the old file
    EXPECT_EQ(kStorageOk, StorageClose(&reader));
    EXPECT_EQ(kStorageOk, StorageClose(&writer));
    EXPECT_EQ("new save", mScratch.Read("Slot2"));
}

TEST_F(HostStorage, TheWorkerThreadCompletesAnAsynchronousWrite)
{
    mScratch.Write("Slot5", "");
    SStorageFile file;
    ASSERT_EQ(kStorageOk, StorageOpen("Slot5", kStorageOpenWrite, &file));
    SCompletion done;
    const std::string data(100000, 'q');
    ASSERT_EQ(kStorageOk, StorageWriteAsync(&file, data.data(), 100000, recordCompletion, &done));
    StorageWaitIdle();
    EXPECT_EQ(1, done.miCalls.load());
    EXPECT_EQ(100000, done.miResult.load());
    EXPECT_EQ(kStorageOk, StorageClose(&file));
    EXPECT_EQ(data, mScratch.Read("Slot5"));
}

// A headless run's frames poll for the write in the frame that started it:
// under virtual time it must be finished by then, on every host.
TEST_F(HostStorage, UnderVirtualTimeAnAsynchronousWriteIsDoneWhenTheCallReturns)
{
    mScratch.Write("Slot5", "");
    SStorageFile file;
    ASSERT_EQ(kStorageOk, StorageOpen("Slot5", kStorageOpenWrite, &file));
    SCompletion done;
    const std::string data(100000, 'v');
    SetVirtualTime(true);
    const int started = StorageWriteAsync(&file, data.data(), 100000, recordCompletion, &done);
    const int calls = done.miCalls.load();
    SetVirtualTime(false);
    ASSERT_EQ(kStorageOk, started);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(100000, done.miResult.load());
    EXPECT_EQ(kStorageOk, StorageClose(&file));
}

// A process killed while it replaces a file over and over leaves one whole
// version of it: never a mix, never a cut file.
TEST_F(HostStorage, AProcessKilledDuringWritesLeavesTheOldOrTheNewFile)
{
    const std::string first(256 * 1024, 'A');
    const std::string second(200 * 1024, 'B');
    ASSERT_EQ(kStorageOk, Replace("Slot4", first));
    int pipeEnds[2];
    ASSERT_EQ(0, ::pipe(pipeEnds));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        for (unsigned int round = 0;; ++round)
        {
            Replace("Slot4", round % 2 ? first : second);
            if (::write(pipeEnds[1], "w", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(pipeEnds[1]);
    char token;
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(1, ::read(pipeEnds[0], &token, 1));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);

    const std::string left = mScratch.Read("Slot4");
    EXPECT_TRUE(left == first || left == second) << "a file of " << left.size() << " bytes";
}

TEST(HostStorageHome, DefaultsToTheTitleDirectoryUnderTheDataHome)
{
    QorvTest::StorageScratch scratch;
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string oldXdg = savedXdg ? savedXdg : "", oldHome = savedHome ? savedHome : "";
    const std::string base = scratch.Home() + "-base";

    const struct
    {
        const char* mpXdg;
        const char* mpHome;
        std::string mExpected;
    } cases[] = {
        {"/xdg", "/home", "/qorv/RAZI00000"},
        {"relative/ignored", "/home", "/.local/share/qorv/RAZI00000"},
        {nullptr, "/home", "/.local/share/qorv/RAZI00000"},
    };
    for (const auto& c : cases)
    {
        if (c.mpXdg && c.mpXdg[0] == '/')
            ::setenv("XDG_DATA_HOME", (base + c.mpXdg).c_str(), 1);
        else if (c.mpXdg)
            ::setenv("XDG_DATA_HOME", c.mpXdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", (base + c.mpHome).c_str(), 1);
        StorageSetHomeDirectory(nullptr, "RAZI00000");
        ASSERT_EQ(kStorageOk, StorageInit());
        char home[512];
        ASSERT_EQ(kStorageOk, StorageGetHomeDir(home, sizeof(home)));
        const std::string prefix = base + (c.mpXdg && c.mpXdg[0] == '/' ? c.mpXdg : c.mpHome);
        EXPECT_EQ(prefix + c.mExpected, home);
        StorageShutdown();
    }
    oldXdg.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    oldHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", oldHome.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

TEST_F(HostStorage, TheRoomCheckComparesFreeBlocksAndFilesOrTakesAnInjectedAnswer)
{
    uint32_t answer = 99;
    StorageShutdown();
    EXPECT_EQ(NANDCheck(1, 1, &answer), kStorageNotReady);
    ASSERT_EQ(StorageInit(), kStorageOk);
    EXPECT_EQ(NANDCheck(1, 1, nullptr), kStorageInvalid);
    ASSERT_EQ(NANDCheck(1, 1, &answer), kStorageOk);
    EXPECT_EQ(answer, 0u) << "a scratch directory has room for one file";
    ASSERT_EQ(NANDCheck(0xFFFFFFFFu, 1, &answer), kStorageOk);
    EXPECT_EQ(answer, kNANDCheckNoBlocks) << "no file system holds 64 TiB free";
    for (int injected : {4, 8, 12})
    {
        StorageSetCheckAnswer(injected);
        ASSERT_EQ(NANDCheck(1, 1, &answer), kStorageOk);
        EXPECT_EQ(answer, static_cast<uint32_t>(injected));
    }
    StorageSetCheckAnswer(-1);
}
