#pragma once
// A temporary directory that stands for the disc: created under /tmp, made the
// disc root (FileIO initialised on first use), removed with its files when the
// fixture goes.
#include <cstdint>
#include <string>
#include <vector>

class DiscScratch
{
public:
    DiscScratch();
    ~DiscScratch();
    DiscScratch(const DiscScratch&) = delete;
    DiscScratch& operator=(const DiscScratch&) = delete;

    const std::string& Root() const { return mRoot; }
    void Write(const std::string& path, const std::string& text);
    void Write(const std::string& path, const std::vector<uint8_t>& data);
    // Re-indexes the disc after files were written.
    void Mount();

private:
    std::string mRoot;
};

// Bytes 0, 1, 2 ... wrapping at 251, so a misplaced byte shows.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed = 0);
