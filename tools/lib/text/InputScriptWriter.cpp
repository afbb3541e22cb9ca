/*
 * Gathers script lines in memory in call order; only WriteFile touches the disk. Frames are
 * neither sorted nor checked, so the caller decides their order.
 */
#include "tools/lib/text/InputScriptWriter.h"

#include <cstdio>
#include <string>

namespace Qorv {
namespace Tools {

void InputScriptWriter::Comment(const std::string& text)
{
    mText += "# " + text + "\n";
}

void InputScriptWriter::Add(uint32_t frame, const std::string& device, const std::string& input, float value)
{
    char line[160];
    // Nine significant digits bring a finite float back exactly; 0.1f is written as 0.100000001.
    std::snprintf(line, sizeof line, "%u %s %s %.9g\n", unsigned(frame), device.c_str(), input.c_str(), double(value));
    mText += line;
}

void InputScriptWriter::Include(const std::string& path)
{
    mText += "include " + path + "\n";
}

void InputScriptWriter::Include(const std::string& path, uint32_t through)
{
    mText += "include " + path + " through " + std::to_string(through) + "\n";
}

void InputScriptWriter::RandomRestart(uint32_t frame, uint32_t seed)
{
    mText += std::to_string(frame) + " random restart " + std::to_string(seed) + "\n";
}

bool InputScriptWriter::WriteFile(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(mText.data(), 1, mText.size(), file) == mText.size();
    // Closing comes first so the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

} // namespace Tools
} // namespace Qorv
