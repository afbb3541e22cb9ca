#include "framework/main/GameMain.h"

#include "engine/2d/BaseObject2D.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/InputDevices.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/CCommandLine.h"
#include "framework/main/CPictureSchedule.h"
#include "framework/main/CRandomRestarts.h"
#include "framework/main/CScene.h"
#include "framework/main/Game.h"
#include "framework/main/GameLanguage.h"
#include "framework/media/VideoManager.h"
#include "framework/render/RenderSys.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/visual/CDynamicShadow.h"
#include "platform/GpuBackend.h"
#include "platform/HostConfig.h"
#include "platform/HostDisc.h"
#include "platform/HostStorage.h"
#include "platform/HostSystem.h"
#include "platform/HostTime.h"
#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/gx/PngFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

bool g_b2Player = false;
bool g_bIsServer = false;

namespace {

// The last frame shown, as a PNG file. Waits for the render context, which a
// screen thread may hold.
bool writeScreenshot(const char* path)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (!context || !context->IsSetUp())
    {
        Qorv::Log::Error("qorv", "no screenshot: video is not running");
        return false;
    }
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    context->_acquire();
    const bool read = context->ReadLastFrame(pixels.data(), width, height);
    context->_release();
    // The frame buffer keeps no alpha for the television: the picture is opaque
    // whatever alpha the clear colour or the last draw left.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    if (!read)
        return false;
    // The picture as the player sees it: the frame at the screen's shape (a 16:9
    // screen shows the 640 x 480 frame 854 pixels wide at its height).
    const unsigned shown =
        2u * static_cast<unsigned>(std::lround(0.5f * static_cast<float>(height) * RenderSys::GetScreenAspectRatio()));
    if (RenderSys::IsWideScreen() && shown > width)
    {
        const std::vector<uint8_t> wide = Qorv::Platform::WidenColumns(pixels, width, height, shown);
        return Qorv::Platform::WritePng(path, wide.data(), shown, height);
    }
    return Qorv::Platform::WritePng(path, pixels.data(), width, height);
}

// The save directory as a run that ended here would leave it: the storage
// worker finished, every file copied.
bool copySaves(const std::string& to)
{
    Qorv::Platform::StorageWaitIdle();
    char home[4096];
    if (Qorv::Platform::StorageGetHomeDir(home, sizeof(home)) != Qorv::Platform::kStorageOk)
        return true; // never opened: a run that ended here would have left none either
    std::error_code error;
    std::filesystem::copy(home, to, std::filesystem::copy_options::recursive, error);
    if (error)
        Qorv::Log::Error("qorv", "cannot copy the save directory \"%s\" to \"%s\": %s", home, to.c_str(),
                         error.message().c_str());
    return !error;
}

// What a run of `frames` frames would have left at its end, in the checkpoint
// directory's "<frames>/", its run-end lines logged between two lines of the
// checkpoint's own so a reader can cut them out of the log that goes on. Only
// reads the running game: the run after it is the run without it.
void writeCheckpoint(const CCommandLine& commandLine, long frames)
{
    std::fprintf(stderr, "qorv: checkpoint %ld: run end\n", frames);
    GameSpecific::LogRunEnd();
    const std::string root = std::string(commandLine.GetCheckpointDirectory()) + "/" + std::to_string(frames);
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error)
        Qorv::Log::Error("qorv", "cannot make the checkpoint directory \"%s\": %s", root.c_str(),
                         error.message().c_str());
    else
    {
        writeScreenshot((root + "/shot.png").c_str());
        if (commandLine.GetWavPath())
            Qorv::Audio::WriteAudioCaptureCopy((root + "/capture.wav").c_str());
        copySaves(root + "/saves");
    }
    std::fprintf(stderr, "qorv: checkpoint %ld: continuing\n", frames);
}

// The marks of the input script ("frame mark name"), in frame order.
struct SMark
{
    long miFrame;
    std::string mName;
};

std::vector<SMark> inputMarks()
{
    std::vector<SMark> marks;
    unsigned int frame = 0;
    for (unsigned int i = 0; const char* name = Qorv::Controls::InputScriptMark(i, frame); ++i)
        marks.push_back({static_cast<long>(frame), name});
    return marks;
}

// A mark's moment: its line, and with --screenshot the frame shown there
// beside it ("shot.png" -> "shot.NAME.png"). Only reads the running game.
void writeMark(const CCommandLine& commandLine, const std::string& name)
{
    Qorv::Log::Info("qorv", "mark %s", name.c_str());
    if (!commandLine.GetScreenshotPath())
        return;
    const std::filesystem::path shot(commandLine.GetScreenshotPath());
    const std::filesystem::path path = shot.parent_path() / (shot.stem().string() + "." + name + ".png");
    writeScreenshot(path.string().c_str());
}

// A window shows every frame; a headless run only the pictures it writes.
CPictureSchedule pictureSchedule(const CCommandLine& commandLine, const std::vector<SMark>& marks, long frameLimit)
{
    if (!Qorv::Platform::IsHeadless() || commandLine.IsDrawingAll())
        return CPictureSchedule();
    std::vector<long> readAt(commandLine.GetCheckpoints());
    const bool screenshots = commandLine.GetScreenshotPath() != nullptr;
    for (const SMark& mark : marks)
        if (screenshots)
            readAt.push_back(mark.miFrame);
    return CPictureSchedule(readAt, frameLimit, screenshots);
}

// Closing the window presses the power button: the kernel runs the
// pre-shutdown path and asks the loop to end. Each frame is held to the
// display's retrace. False when the game was left without a level (an empty
// window would only hide that), or when the scene could not start.
//
// Frames are counted from the run's start, or in a scene from the first
// frame after the scene's start: its length, checkpoints, marks and random
// restarts, its input file, and its sound capture all begin there.
//
// lastDrawn says whether the last frame run was drawn (a run that ends
// before its length may end on a frame that was not).
bool runFrames(const CCommandLine& commandLine, bool& lastDrawn, long& framesRun)
{
    const bool scene = CScene::IsSelected();
    const long frameLimit =
        commandLine.GetFrameLimit() >= 0 || !scene ? commandLine.GetFrameLimit() : CScene::GetFrames();
    const std::vector<long>& checkpoints = commandLine.GetCheckpoints();
    const std::vector<SMark> marks = inputMarks();
    const CPictureSchedule schedule = pictureSchedule(commandLine, marks, frameLimit);
    CRandomRestarts randomRestarts = CRandomRestarts::FromInputScript();
    size_t nextCheckpoint = 0;
    size_t nextMark = 0;
    long start = scene ? -1 : 0; // the loop's frame that is frame 0; -1 until a scene starts
    for (long frame = 0;; ++frame)
    {
        const long counted = start < 0 ? -1 : frame - start;
        framesRun = counted < 0 ? 0 : counted;
        if (frameLimit >= 0 && counted >= frameLimit)
            break;
        // Where a run of this many frames would have left its loop.
        if (counted >= 0 && nextCheckpoint < checkpoints.size() && checkpoints[nextCheckpoint] == counted)
            writeCheckpoint(commandLine, checkpoints[nextCheckpoint++]);
        for (; counted >= 0 && nextMark < marks.size() && marks[nextMark].miFrame <= counted; ++nextMark)
            writeMark(commandLine, marks[nextMark].mName);
        randomRestarts.Apply(counted);
        if (Qorv::Platform::PumpEvents())
            Qorv::Platform::SystemPressPowerButton();
        if (Qorv::Kernel::GetExitRequest() != Qorv::Kernel::kExitNone || GameState::IsExitRequested())
            return true;
        lastDrawn = schedule.IsDrawn(counted);
        RenderSys::SetDrawsSkipped(!lastDrawn);
        Game::Run();
        if (Game::IsWithoutLevel())
        {
            Qorv::Log::Error("qorv", "no level could be loaded (\"%s\" failed, and there is none to fall back to)",
                             GameState::GetCurrentStreamFilename());
            return false;
        }
        if (CScene::HasFailed())
            return false;
        // Reads are often queued inside the mixer's critical section, which
        // their callbacks take too, so they cannot finish as they are queued;
        // a headless run instead lets every frame end with the disc idle.
        if (Qorv::Platform::IsHeadless())
            Qorv::Platform::DiscWaitIdle();
        Qorv::FrameSync::WaitForNextFrame();
        Qorv::Audio::ServeAudioOutput();
        if (CScene::TakeStart())
        {
            start = frame + 1;
            Qorv::Controls::StartInputScriptAtNextFrame();
            if (commandLine.GetWavPath())
                Qorv::Audio::RestartAudioCapture();
        }
    }
    return true;
}

// A folder the run can write into: a file made there and removed.
bool isWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return false;
    const std::filesystem::path probe = folder / ".qorv-write-check";
    const bool made = std::ofstream(probe).good();
    std::filesystem::remove(probe, error);
    return made;
}

// The save folder, made (owner only, as the storage makes it) when missing.
// A save the player cannot keep must be said before the game starts, not
// found out at the first save point. One line for the fault.
bool makeSaveFolder(const char* path)
{
    std::error_code error;
    const std::filesystem::path folder(path);
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
    {
        Qorv::Log::Error("qorv", "--save-dir: \"%s\" is not a folder", path);
        return false;
    }
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder)
    {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
        {
            Qorv::Log::Error("qorv", "--save-dir: cannot make the folder \"%s\": %s", made.c_str(),
                             std::strerror(errno));
            return false;
        }
    }
    if (!isWritableFolder(folder))
    {
        Qorv::Log::Error("qorv", "--save-dir: cannot write into \"%s\"", path);
        return false;
    }
    return true;
}

// A scene must never touch the player's saved games: without --save-dir it
// plays on a folder of its own, empty at its start and removed at the end.
class CSceneSaveFolder
{
public:
    ~CSceneSaveFolder()
    {
        if (mPath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    // Null when the folder could not be made (logged).
    const char* Make(const char* sceneName)
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "qorv-scene-saves-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data()))
        {
            Qorv::Log::Error("qorv", "scene %s: cannot make a save folder of its own in \"%s\": %s", sceneName,
                             pattern.c_str(), std::strerror(errno));
            return nullptr;
        }
        mPath = pattern;
        Qorv::Log::Info("qorv",
                        "scene %s saves into a folder of its own, \"%s\", removed at exit (--save-dir "
                        "keeps them); the player's saves are not touched",
                        sceneName, mPath.c_str());
        return mPath.c_str();
    }

private:
    std::string mPath;
};

// A window needs a display; without one the player is told to ask for a
// headless run rather than handed a game nobody can see. One line.
bool checkDisplay()
{
    if (!Qorv::Platform::HasDisplay())
    {
        Qorv::Log::Error("qorv", "no display (DISPLAY and WAYLAND_DISPLAY are unset): --headless plays without a "
                                 "window");
        return false;
    }
    char reason[256] = {};
    if (!Qorv::Platform::OpenDisplay(reason, sizeof(reason)))
    {
        Qorv::Log::Error("qorv", "cannot open the display (%s): --headless plays without a window", reason);
        return false;
    }
    return true;
}

// Every folder the run reads or writes, checked before the first frame: a
// run must not play for minutes only to find it cannot leave its picture.
// One line for the fault; false ends the program with status 2.
bool checkPaths(const CCommandLine& commandLine)
{
    std::error_code error;
    const char* disc = commandLine.GetDiscDirectory();
    if (!std::filesystem::is_directory(disc, error))
    {
        Qorv::Log::Error("qorv", "--disc: \"%s\" is not a directory", disc);
        return false;
    }
    // Every disc starts at the same level: a folder without it is not a disc.
    if (!std::filesystem::exists(std::filesystem::path(disc) / kStartupStream, error))
    {
        Qorv::Log::Error("qorv", "--disc: \"%s\" holds no disc (no %s in it)", disc, kStartupStream);
        return false;
    }
    for (const auto& [option, path] :
         {std::pair{"--screenshot", commandLine.GetScreenshotPath()}, std::pair{"--wav", commandLine.GetWavPath()}})
    {
        if (!path)
            continue;
        if (std::filesystem::is_directory(path, error))
        {
            Qorv::Log::Error("qorv", "%s: \"%s\" is a folder: give a file name in it", option, path);
            return false;
        }
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty())
            folder = ".";
        if (!isWritableFolder(folder))
        {
            Qorv::Log::Error("qorv", "%s: cannot write into the folder \"%s\" of \"%s\"", option,
                             folder.string().c_str(), path);
            return false;
        }
    }
    if (const char* saves = commandLine.GetSaveDirectory(); saves && !makeSaveFolder(saves))
        return false;
    if (const char* checkpoints = commandLine.GetCheckpointDirectory())
    {
        std::filesystem::create_directories(checkpoints, error);
        if (error || !isWritableFolder(checkpoints))
        {
            Qorv::Log::Error("qorv", "--checkpoint-dir: cannot write into \"%s\"", checkpoints);
            return false;
        }
    }
    return true;
}

void chooseLanguage()
{
    GameLanguage::Init();
    char code[4] = {};
    GameLanguage::GetBestSupportedLanguage(code);
    Qorv::SetCurrentLanguage(code);
}

const char* firstStream()
{
    return g_IniData.mszStreamFile[0] ? g_IniData.mszStreamFile : kStartupStream;
}

// "--scene list" prints the list; "--scene NAME" chooses the scene. The run
// ends here (with its exit status) when the list is asked for or the scene
// cannot be played.
bool chooseScene(const CCommandLine& commandLine, int& exitStatus)
{
    const char* name = commandLine.GetSceneName();
    if (!Qorv::FileIO::SetDiscRoot(commandLine.GetDiscDirectory()))
    {
        exitStatus = 2; // the disc has said why
        return false;
    }
    if (std::strcmp(name, "list") == 0)
    {
        exitStatus = CScene::PrintList(stdout) ? 0 : 1;
        return false;
    }
    if (CScene::Select(name, commandLine.GetSceneDirectory()))
        return true;
    exitStatus = 2;
    return false;
}

} // namespace

int GameMain(int argc, const char* const* argv, const char* defaultDiscDirectory, const char* defaultSceneDirectory)
{
    static CCommandLine sCommandLine(defaultDiscDirectory, defaultSceneDirectory);
    const CCommandLine::EResult parsed = sCommandLine.Parse(argc, argv);
    if (parsed == CCommandLine::kHelp)
    {
        CCommandLine::PrintUsage(stdout);
        return 0;
    }
    if (parsed == CCommandLine::kError)
        return 2; // the parser has said what was wrong, in one line
    Qorv::Log::ConfigureLevel(sCommandLine.GetLogLevel(), std::getenv(Qorv::Log::kEnvironmentVariable));
    if (!checkPaths(sCommandLine))
        return 2;
    g_b2Player = g_b2Player || sCommandLine.IsTwoPlayer();
    g_bIsServer = g_bIsServer || sCommandLine.IsServer();

    // The loader has said why, in one line naming the file.
    if (sCommandLine.GetInputScript() && !Qorv::Controls::LoadInputScript(sCommandLine.GetInputScript()))
        return 2;
    CScene::Reset();
    int sceneExit = 0;
    if (sCommandLine.GetSceneName() && !chooseScene(sCommandLine, sceneExit))
        return sceneExit;
    if (!sCommandLine.IsHeadless() && !checkDisplay())
        return 2;
    CSceneSaveFolder sceneSaves;
    const char* saveDirectory = sCommandLine.GetSaveDirectory();
    if (!saveDirectory && CScene::IsSelected() && !(saveDirectory = sceneSaves.Make(CScene::GetName())))
        return 2;
    // The storage has said why; a run without its saves is not what was asked for.
    if (Qorv::Platform::StorageSetHomeDirectory(saveDirectory, GameSpecific::GetProductID()) !=
        Qorv::Platform::kStorageOk)
        return 2;
    if (sCommandLine.IsHeadless())
        Qorv::Log::Info("qorv", "headless: no window and no sound; the game's time moves by the frame, not the "
                                "clock");
    // Nobody can press anything headless, or while a file plays the input.
    Game::SetAttended(!sCommandLine.IsHeadless() && !sCommandLine.GetInputScript() && !CScene::IsSelected());
    Qorv::Platform::ConfigSetAspectOverride(sCommandLine.GetAspect());
    Qorv::Platform::ConfigureVideo(true, sCommandLine.IsHeadless());
    if (sCommandLine.AreShadowsOff())
        CDynamicShadow::sbSupported = false;
    // A headless run's time is the display's virtual retrace: the same run every time.
    Qorv::Platform::SetVirtualTime(Qorv::Platform::IsHeadless());
    RenderSys::SetScreenAspectRatio(Qorv::Platform::IsWideScreenSetting() ? RenderSys::kAspectRatioWide
                                                                          : RenderSys::kAspectRatioStandard);
    // The 4:3 frame is shown at the screen's shape: the 2D over it is drawn narrower to match.
    Qorv::BaseObject2D::SetScreenSqueeze(RenderSys::kAspectRatioStandard / RenderSys::GetScreenAspectRatio());
    if (!Qorv::FileIO::SetDiscRoot(sCommandLine.GetDiscDirectory()))
        return 2; // the disc has said why
    Game::InitSysCore(sCommandLine.IsDiscMode());
    // The power button must work even when the main thread no longer runs frames.
    Qorv::Kernel::StartWatchdog();
    chooseLanguage();
    SeedGameRandom(g_IniData.RandomSeed()); // no ini file read yet: the ini defaults
    if (!Game::Init())
        return 1;
    Qorv::Audio::AudioOutputConfig audio;
    audio.mbHeadless = Qorv::Platform::IsHeadless();
    audio.mpWavPath = sCommandLine.GetWavPath();
    if (!Qorv::Audio::StartAudioOutput(audio))
        return 1;
    if (!CScene::IsSelected())
        Game::RequestLoadLevel(firstStream(), nullptr, false);
    else if (!CScene::RequestLevel())
        return 1;
    bool lastDrawn = true;
    long framesRun = 0;
    const bool ran = runFrames(sCommandLine, lastDrawn, framesRun);
    if (CScene::IsSelected())
        Qorv::Log::Info("qorv", "scene %s %s after %ld frames", CScene::GetName(), ran ? "ended" : "failed", framesRun);
    RenderSys::SetDrawsSkipped(false);
    Qorv::Kernel::AcknowledgeExit();
    if (ran)
        GameSpecific::LogRunEnd();
    const char* screenshot = ran ? sCommandLine.GetScreenshotPath() : nullptr;
    if (screenshot && !lastDrawn)
        Qorv::Log::Error("qorv", "no screenshot: the run ended on a frame that was not drawn (--draw-all draws "
                                 "every frame)");
    const bool screenshotFailed = screenshot && (!lastDrawn || !writeScreenshot(screenshot));

    // A power-off or reset has already run the pre-shutdown path on the kernel's thread.
    if (Qorv::Kernel::GetExitRequest() == Qorv::Kernel::kExitNone)
        Game::_platformPreShutdown();
    Qorv::Audio::StopAudioOutput();    // every hardware voice was stopped above
    VideoManager::Shutdown();          // a video still playing holds decoder state
    Qorv::SaveDataManager::Shutdown(); // a save still being written is finished first
    Qorv::Kernel::Shutdown();
    Qorv::Platform::GpuShutdown();
    return !ran || screenshotFailed ? 1 : 0;
}
