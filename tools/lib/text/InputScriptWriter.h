#pragma once
// Writes scripted input files: one timed input per line,
//   <frame> <device> <input> <value>
// an include of another file, "include <file> [through <frame>]", or a
// restart of the game's random sources, "<frame> random restart <seed>"
// (format in README.md, "Scripted input").
#include <cstdint>
#include <string>

namespace Qorv {
namespace Tools {

class InputScriptWriter
{
public:
    // A comment line.
    void Comment(const std::string& text);
    // device: "remote0".."remote3", "pad0".."pad3"; input as in the format.
    void Add(uint32_t frame, const std::string& device, const std::string& input, float value);
    // The inputs of another script, named relative to this one's folder;
    // with a frame, only those up to it.
    void Include(const std::string& path);
    void Include(const std::string& path, uint32_t through);
    // The game's random sources restart at the frame, seeded with seed.
    void RandomRestart(uint32_t frame, uint32_t seed);
    const std::string& Text() const { return mText; }
    // False when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    std::string mText;
};

} // namespace Tools
} // namespace Qorv
