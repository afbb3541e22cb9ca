#pragma once
// Writes scripted input files: one timed input per line,
//   <frame> <device> <input> <value>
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
    const std::string& Text() const { return mText; }
    // False when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    std::string mText;
};

} // namespace Tools
} // namespace Qorv
