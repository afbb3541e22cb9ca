/*
 * Points the host storage at a temporary directory of the test's own. The storage is reset before
 * the new home is set and again before the directory is deleted. The file helpers go straight to
 * the disk, past the storage, so a test can plant or inspect saves independently of it.
 */
#include "tests/support/StorageScratch.h"

#include "platform/HostStorage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace QorvTest {

namespace {

void resetStorage()
{
    Qorv::Platform::StorageShutdown();
    Qorv::Platform::StorageSetFault(Qorv::Platform::kFaultNone);
    Qorv::Platform::StorageSetCheckAnswer(-1);
    Qorv::Platform::StorageSetManualCompletion(false);
}

} // namespace

StorageScratch::StorageScratch()
{
    resetStorage();
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv-saves-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then holds the real name. On failure the root
    // stays empty, and the destructor removes nothing.
    mRoot = ::mkdtemp(pattern.data()) ? pattern : std::string();
    mHome = mRoot + "/title";
    Qorv::Platform::StorageSetHomeDirectory(mHome.c_str(), nullptr);
}

StorageScratch::~StorageScratch()
{
    resetStorage();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!mRoot.empty())
        std::filesystem::remove_all(mRoot, ignored);
}

bool StorageScratch::Exists(const char* name) const
{
    return std::filesystem::exists(mHome + "/" + name);
}

std::string StorageScratch::Read(const char* name) const
{
    std::ifstream in(mHome + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StorageScratch::Write(const char* name, const std::string& bytes) const
{
    // Lets a test plant a file before the storage has created its home.
    std::filesystem::create_directories(mHome);
    std::ofstream out(mHome + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> StorageScratch::Files() const
{
    std::vector<std::string> names;
    std::error_code ignored;
    // With an error code, a missing home gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(mHome, ignored))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace QorvTest
