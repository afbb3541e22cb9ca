/*
 * Looks up a scene run by name and frame count, first in this process's map and then through
 * RunProgramCached, so repeat calls share one result.
 */
#include "tests/game/scenes/SceneDebugRun.h"

#include "tests/game/GameBuildPaths.h"
#include "tests/support/BuildPaths.h"

#include <fstream>
#include <map>
#include <utility>

namespace QorvTest {

const SProgramRun& SceneDebugRun(const std::string& name, long frames)
{
    // Map elements stay put as others are added, so references returned earlier remain valid.
    static std::map<std::pair<std::string, long>, SProgramRun> sRuns;
    const auto found = sRuns.find({name, frames});
    if (found != sRuns.end())
        return found->second;
    SProgramRun run;
    const std::string input = ReadTextFile(std::string(SceneInputs()) + "/" + name + ".input");
    const auto arguments = [&](const std::string&) {
        return "--headless --scene " + name + " --frames " + std::to_string(frames) + " --log-level debug --disc " +
               DemoDisc() + " --scene-dir " + SceneInputs();
    };
    const auto arrange = [](const std::string& root, const std::string& log) {
        std::ofstream(root + "/log", std::ios::binary) << log;
    };
    const auto read = [&](const std::string& directory, bool) { ReadProgramRun(directory, run); };
    // The input's text is in the key, so editing the input file changes the key.
    const std::string key = HashName("scene " + name + " debug " + std::to_string(frames) + '\n' + input);
    run.miStatus = RunProgramCached(key, arguments, arrange, read);
    // Stored whatever the status: a failed run is handed back too, not retried.
    return sRuns.emplace(std::make_pair(name, frames), std::move(run)).first->second;
}

} // namespace QorvTest
