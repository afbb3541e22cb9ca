#pragma once
// The program: reads the command line, starts the system core and the game,
// queues the start-up stream (or plays a scene, see CScene) and runs frames
// until the frame limit or until the window is closed.
extern bool g_b2Player;  // two-player session
extern bool g_bIsServer; // this side serves the two-player session

// The stream queued first when the ini names none.
constexpr char kStartupStream[] = "Startup.stream";

// Returns the process exit code. The scene directory holds the scenes' input
// files (null: none, unless --scene-dir names one).
int GameMain(int argc, const char* const* argv, const char* defaultDiscDirectory,
             const char* defaultSceneDirectory = nullptr);
