#pragma once
// A scene: one story of the demo told by a short run of its own
// ("qorv --scene NAME"). The disc lists its scenes in "scenes.ini" (see
// SceneList); a scene names its level, the game ini file that level is
// played with, and its length. The run reads the ini, loads the level, and
// once the level's set-up (GBL_SetUpLevel) has run calls the level script's
// "Scene_NAME", which places what the story needs. The scene starts there:
// from the next frame on its input file ("NAME.input" in the scene
// directory, lines in frame order) plays with its frame 0, and the run's
// frame limit and marks count from that frame too.
//
// Every failure is one error line: an unknown scene, a missing input file,
// an ini file that cannot be read, a level script without the function or
// one whose function raises an error (the run then ends).
#include <cstdio>

class CScene
{
public:
    // Prints the disc's scenes, one line each (name, level, ini, frames,
    // what it shows). False (and logged) when the list cannot be read.
    static bool PrintList(std::FILE* out);
    // Chooses the scene from the disc's list (set the disc root first) and
    // loads its input file from sceneDirectory, held until the scene starts.
    // False with one error line.
    static bool Select(const char* name, const char* sceneDirectory);
    // Reads the scene's ini file and asks for its level. False (and logged)
    // when the ini file cannot be read.
    static bool RequestLevel();
    // Called once a level's set-up has run: the first after Select starts
    // the scene, or fails it.
    static void OnLevelSetUp();

    static bool IsSelected();     // a scene was chosen
    static const char* GetName(); // "" when no scene was chosen
    static long GetFrames();      // its length from the list; 0 when none was chosen
    // True once, for the frame loop, after the scene has started: the next
    // frame is its frame 0.
    static bool TakeStart();
    static bool HasFailed(); // Scene_NAME is missing or raised an error: the run ends

    static void Reset(); // no scene chosen (tests)
};
