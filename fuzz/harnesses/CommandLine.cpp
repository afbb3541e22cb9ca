// Parses arbitrary arguments as the program's command line: the input is cut
// into arguments at each zero byte, after the program name.
#include "framework/main/CCommandLine.h"
#include "fuzz/Harnesses.h"

#include <cstdlib>
#include <cstring>

namespace QorvFuzz {

bool CommandLine(const uint8_t* data, size_t size)
{
    // Each argument gets a buffer of its own, so a read past its end is caught.
    std::vector<std::vector<char>> arguments(1, std::vector<char>({'q', 'o', 'r', 'v', '\0'}));
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != 0)
            continue;
        if (i > start || i < size)
        {
            arguments.emplace_back(data + start, data + i);
            arguments.back().push_back('\0');
        }
        start = i + 1;
    }
    std::vector<const char*> argv;
    for (const std::vector<char>& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    CCommandLine commandLine("disc");
    const CCommandLine::EResult result = commandLine.Parse(static_cast<int>(arguments.size()), argv.data());
    if (std::strlen(commandLine.GetStreamName()) > CCommandLine::kMaxStreamName)
        std::abort();
    return result == CCommandLine::kRun;
}

std::vector<SSeed> CommandLineSeeds()
{
    auto line = [](std::initializer_list<const char*> arguments) {
        std::vector<uint8_t> bytes;
        for (const char* argument : arguments)
        {
            bytes.insert(bytes.end(), argument, argument + std::strlen(argument));
            bytes.push_back(0);
        }
        bytes.pop_back();
        return bytes;
    };
    return {{"console", line({"-stream", "Level01.stream", "-ini", "game.ini", "-forcedisc", "-server"})},
            {"host", line({"--disc", "data", "--frames", "600", "--headless", "--input", "run.input", "--save-dir",
                           "saves", "--screenshot", "shot.png", "--log-level", "warning"})},
            {"checkpoints", line({"--frames", "90", "--checkpoints", "30,60", "--checkpoint-dir", "stops"})}};
}

} // namespace QorvFuzz
