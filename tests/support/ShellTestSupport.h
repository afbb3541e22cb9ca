#pragma once
// Shell chunks for tests, written by the shell-data writer and read back
// through Chunk::Read.
#include "tools/lib/shell/ShellDataWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Shell {
class Chunk;
}
} // namespace Qorv

namespace QorvTest {

std::vector<uint8_t> ShellPayload(const Qorv::Tools::ShellData::SChunk& source);
// Reads a payload into the chunk; the read's result.
int ReadShellChunk(Qorv::Shell::Chunk& chunk, std::vector<uint8_t> payload);
// Two pages, frames 1 and 2 of frame array 0, without objects.
bool MakeTwoPageChunk(Qorv::Shell::Chunk& chunk, const char* first, const char* second);
// A shell text (16-bit characters, zero-ended) as the ASCII it holds; empty for null.
std::string NarrowText(const unsigned short* text);

} // namespace QorvTest
