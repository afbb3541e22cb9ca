#include "framework/main/CScene.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/text/SceneList.h"
#include "engine/input/InputDevices.h"
#include "framework/hooks/ReadIniFile.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/script/Lua.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

enum EState
{
    kStateNone,     // the whole game runs
    kStateWaiting,  // chosen, its level not set up yet
    kStateStarting, // Scene_NAME has run; the frame loop has not taken the start
    kStateStarted,
    kStateFailed,
};

constexpr const char* kSceneListFile = "scenes.ini";

// The list is large for the stack and read once per run.
Qorv::SceneList& sceneList()
{
    static Qorv::SceneList sList;
    return sList;
}

EState seState = kStateNone;
Qorv::SSceneEntry sScene = {};

// Reads the disc's scene list; false (and logged) when it is missing or broken.
bool readList()
{
    const std::string path = std::string(Qorv::FileIO::GetDiscRoot()) + "/" + kSceneListFile;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        Qorv::Log::Error("qorv", "the disc has no scene list (\"%s\")", path.c_str());
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        Qorv::Log::Error("qorv", "cannot read the scene list \"%s\"", path.c_str());
        return false;
    }
    if (!sceneList().Parse(text.data(), text.size(), path.c_str()))
    {
        Qorv::Log::Error("qorv", "%s", sceneList().GetError());
        return false;
    }
    return true;
}

} // namespace

bool CScene::PrintList(std::FILE* out)
{
    if (!readList())
        return false;
    const Qorv::SceneList& list = sceneList();
    // Columns as wide as their longest entry, so every row lines up.
    int nameWidth = 0, levelWidth = 0, iniWidth = 1;
    for (unsigned int i = 0; i < list.GetCount(); ++i)
    {
        const Qorv::SSceneEntry& scene = list.Get(i);
        nameWidth = std::max(nameWidth, static_cast<int>(std::strlen(scene.mszName)));
        levelWidth = std::max(levelWidth, static_cast<int>(std::strlen(scene.mszLevel)));
        iniWidth = std::max(iniWidth, static_cast<int>(std::strlen(scene.mszIni)));
    }
    for (unsigned int i = 0; i < list.GetCount(); ++i)
    {
        const Qorv::SSceneEntry& scene = list.Get(i);
        std::fprintf(out, "%-*s  %-*s  %-*s  %6ld frames  %s\n", nameWidth, scene.mszName, levelWidth, scene.mszLevel,
                     iniWidth, scene.mszIni[0] ? scene.mszIni : "-", scene.miFrames, scene.mszShows);
    }
    return true;
}

bool CScene::Select(const char* name, const char* sceneDirectory)
{
    Reset();
    if (!readList())
        return false;
    const Qorv::SSceneEntry* scene = sceneList().Find(name);
    if (!scene)
    {
        Qorv::Log::Error("qorv", "unknown scene \"%s\" (--scene list lists them)", name);
        return false;
    }
    if (!sceneDirectory)
    {
        Qorv::Log::Error("qorv", "no scene directory for the scene \"%s\" (give --scene-dir)", name);
        return false;
    }
    const std::string input = std::string(sceneDirectory) + "/" + scene->mszName + ".input";
    // The input script's own error line names the file, its line and the reason.
    if (!Qorv::Controls::LoadSceneInputScript(input.c_str()))
        return false;
    sScene = *scene;
    seState = kStateWaiting;
    return true;
}

bool CScene::RequestLevel()
{
    if (sScene.mszIni[0] && !ReadIniFile(sScene.mszIni, false))
    {
        Qorv::Log::Error("qorv", "scene \"%s\": its ini file \"%s\" could not be read", sScene.mszName, sScene.mszIni);
        return false;
    }
    Game::RequestLoadLevel(sScene.mszLevel, nullptr, false);
    return true;
}

void CScene::OnLevelSetUp()
{
    if (seState != kStateWaiting)
        return;
    // Whatever the level drew while loading (each object it makes may draw)
    // must not move this story's random figures.
    RestartSharedRandom(g_IniData.RandomSeed());
    const std::string function = std::string("Scene_") + sScene.mszName;
    const int status = Lua::CallFunction(function.c_str());
    if (status == Lua::kStatusOk)
    {
        Qorv::Log::Info("qorv", "scene %s starts", sScene.mszName);
        seState = kStateStarting;
        return;
    }
    seState = kStateFailed;
    if (status == Lua::kStatusNotFound || status == Lua::kStatusNoState)
        Qorv::Log::Error("qorv", "the level script of \"%s\" has no function \"%s\"", sScene.mszLevel,
                         function.c_str());
    // A script error has been logged by the call, with the script's message.
}

bool CScene::IsSelected()
{
    return seState != kStateNone;
}

const char* CScene::GetName()
{
    return seState != kStateNone ? sScene.mszName : "";
}

long CScene::GetFrames()
{
    return seState != kStateNone ? sScene.miFrames : 0;
}

bool CScene::TakeStart()
{
    if (seState != kStateStarting)
        return false;
    seState = kStateStarted;
    return true;
}

bool CScene::HasFailed()
{
    return seState == kStateFailed;
}

void CScene::Reset()
{
    seState = kStateNone;
    sScene = Qorv::SSceneEntry{};
}
