#pragma once
// A fresh save-storage directory for one test, made the storage's home and
// removed with everything in it at the end. Faults and manual completion of
// the storage are cleared on both ends.
#include <string>
#include <vector>

namespace QorvTest {

class StorageScratch
{
public:
    StorageScratch();
    ~StorageScratch();
    StorageScratch(const StorageScratch&) = delete;
    StorageScratch& operator=(const StorageScratch&) = delete;

    // The storage's home directory (created by StorageInit, not here).
    const std::string& Home() const { return mHome; }
    bool Exists(const char* name) const;
    std::string Read(const char* name) const; // whole file, "" when missing
    void Write(const char* name, const std::string& bytes) const;
    std::vector<std::string> Files() const; // sorted names in the home directory

private:
    std::string mRoot;
    std::string mHome;
};

} // namespace QorvTest
