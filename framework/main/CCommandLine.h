#pragma once
// The program's command line: the console options ("-stream", "-ini",
// "-forcedisc", "-server", "-client"; words without a dash and numbers are
// ignored, and another word with one dash is an error naming the option it
// resembles, "-h" and "-help" asking for the help) and the host
// options (an unknown one, starting with "--", is an error) ("--disc DIR", "--frames N", "--headless", "--draw-all",
// "--no-shadows", "--aspect RATIO", "--input FILE",
// "--save-dir DIR", "--screenshot FILE", "--wav FILE", "--log-level LEVEL",
// "--checkpoints N1,N2,...", "--checkpoint-dir DIR", "--scene NAME",
// "--scene-dir DIR", "--help").
#include <cstdio>
#include <vector>

class CCommandLine
{
public:
    enum EResult
    {
        kRun,
        kHelp,
        kError
    };
    static constexpr unsigned int kMaxStreamName = 63;

    // The scene directory holds the scenes' input files ("NAME.input"); null: none built.
    explicit CCommandLine(const char* defaultDiscDirectory, const char* defaultSceneDirectory = nullptr);

    // Prints "Disc Mode.\n" to standard error for "-forcedisc", and the reason of an error.
    EResult Parse(int argc, const char* const* argv);
    static void PrintUsage(std::FILE* out);

    bool IsDiscMode() const { return mbDiscMode; }
    bool IsTwoPlayer() const { return mbTwoPlayer; }
    bool IsServer() const { return mbServer; }
    const char* GetStreamName() const { return mszStreamName; } // read, not used to choose a level
    const char* GetDiscDirectory() const { return mpDiscDirectory; }
    long GetFrameLimit() const { return miFrameLimit; } // -1: no limit
    bool IsHeadless() const { return mbHeadless; }
    bool AreShadowsOff() const { return mbNoShadows; }
    const char* GetAspect() const { return mpAspect; } // "16:9" or "4:3"; null: the host's setting
    // Headless, every frame drawn, not only those whose picture the run writes.
    bool IsDrawingAll() const { return mbDrawAll; }
    const char* GetInputScript() const { return mpInputScript; }       // null: the host devices
    const char* GetSaveDirectory() const { return mpSaveDirectory; }   // null: the default
    const char* GetScreenshotPath() const { return mpScreenshotPath; } // null: no screenshot
    const char* GetWavPath() const { return mpWavPath; }               // null: no capture
    const char* GetLogLevel() const { return mpLogLevel; }             // as given, checked by the log; null: not given
    // Frame counts, ascending, each above 0 and below the frame limit, at which
    // the run leaves what a run of that length would have left.
    const std::vector<long>& GetCheckpoints() const { return maCheckpoints; }
    const char* GetCheckpointDirectory() const { return mpCheckpointDirectory; } // null: not given
    // The scene to play, as given ("list" asks for the list); null: the whole game.
    const char* GetSceneName() const { return mpSceneName; }
    const char* GetSceneDirectory() const { return mpSceneDirectory; } // null: none known

private:
    int _takeStreamName(int argc, const char* const* argv, int next);
    bool _takeHostOption(int argc, const char* const* argv, int& index, EResult& result);
    bool _takeCheckpoints(const char* value);
    bool _checkCheckpoints() const;
    bool _checkScene() const;

    bool mbDiscMode = false;
    bool mbTwoPlayer = false;
    bool mbServer = false;
    bool mbHeadless = false;
    bool mbNoShadows = false;
    bool mbDrawAll = false;
    long miFrameLimit = -1;
    const char* mpDiscDirectory;
    const char* mpInputScript = nullptr;
    const char* mpSaveDirectory = nullptr;
    const char* mpScreenshotPath = nullptr;
    const char* mpWavPath = nullptr;
    const char* mpLogLevel = nullptr;
    const char* mpAspect = nullptr;
    const char* mpCheckpointDirectory = nullptr;
    const char* mpSceneName = nullptr;
    const char* mpSceneDirectory;
    std::vector<long> maCheckpoints;
    char mszStreamName[kMaxStreamName + 1] = {};
};
