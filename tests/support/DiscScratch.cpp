/*
 * Creates a directory of its own for each DiscScratch, fills it through WriteDiscFile and mounts
 * it in FileIO.
 */
#include "tests/support/DiscScratch.h"

#include "engine/core/io/FileIO.h"
#include "tools/lib/io/DiscWriter.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

DiscScratch::DiscScratch()
{
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/qorv-disc-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    mRoot = made ? made : "/tmp";
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    Mount();
}

DiscScratch::~DiscScratch()
{
    // With ec, a failed removal is reported there and does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
}

void DiscScratch::Write(const std::string& path, const std::string& text)
{
    EXPECT_TRUE(Qorv::Tools::WriteDiscFile(mRoot, path, text));
}

void DiscScratch::Write(const std::string& path, const std::vector<uint8_t>& data)
{
    EXPECT_TRUE(Qorv::Tools::WriteDiscFile(mRoot, path, data));
}

void DiscScratch::Mount()
{
    EXPECT_TRUE(Qorv::FileIO::SetDiscRoot(mRoot.c_str()));
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    // 251 does not divide 256, so blocks of 256 bytes differ: with seed 0, byte 256 is 5, not 0.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i + seed) % 251);
    return bytes;
}
