/*
 * Turns a chunk description into bytes in memory and parses them into a Chunk, with no file
 * involved, and narrows shell texts so that tests can compare them with plain strings.
 */
#include "tests/support/ShellTestSupport.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/shell/Chunk.h"

namespace QorvTest {

using namespace Qorv::Tools::ShellData;

std::vector<uint8_t> ShellPayload(const SChunk& source)
{
    std::vector<uint8_t> payload;
    std::string error;
    Write(source, payload, error);
    return payload;
}

// The payload is taken by value, so its bytes live until Read has returned.
int ReadShellChunk(Qorv::Shell::Chunk& chunk, std::vector<uint8_t> payload)
{
    Qorv::MemSerialData data;
    data.Open(payload.data(), static_cast<unsigned>(payload.size()), nullptr);
    data.SetDataByteOrder(Qorv::SerialData::kBigEndian);
    return chunk.Read(data);
}

bool MakeTwoPageChunk(Qorv::Shell::Chunk& chunk, const char* first, const char* second)
{
    SChunk source;
    source.bankName = "Test";
    // Array 0 gets two default frames, one for each page.
    source.frameArrays.push_back({0, {SFrame(), SFrame()}});
    SPage a;
    a.name = first;
    a.frame = 1;
    SPage b;
    b.name = second;
    b.frame = 2;
    source.pages = {a, b};
    return ReadShellChunk(chunk, ShellPayload(source)) == 1;
}

std::string NarrowText(const unsigned short* text)
{
    std::string s;
    // The cast keeps the low byte only: 0x0141 comes out as 'A' (0x41).
    for (const unsigned short* p = text; p && *p; ++p)
        s += static_cast<char>(*p);
    return s;
}

} // namespace QorvTest
