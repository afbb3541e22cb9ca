#pragma once
// The player's options, kept in global shell variables so that menus bind to
// them by name and the save record stores them: the four volumes (which the
// sound manager also reads), the camera control mode, rumble and whether the
// shell may offer its debug pages.
#include "game/player/CCameraAvatar.h"

class CQexGameOptions
{
public:
    static constexpr const char* kMusicVolume = "volume_music";
    static constexpr const char* kSFXVolume = "volume_sfx";
    static constexpr const char* kSpeechVolume = "volume_speech";
    static constexpr const char* kMovieVolume = "volume_movie";
    static constexpr const char* kCameraMode = "current_camera";
    static constexpr const char* kRumble = "rumble_setting";
    static constexpr const char* kShellDisallowDebug = "shell_disallow_debug";

    // Once at start-up: joins or creates the seven variables. The volumes keep
    // a value already held (0 when created here).
    static void Init();
    // Lets go of the variables: a value that no other handle holds goes with it.
    static void Release();

    // No range check on the volumes.
    static int GetMusicVolume();
    static void SetMusicVolume(int volume);
    static int GetSFXVolume();
    static void SetSFXVolume(int volume);
    static int GetSpeechVolume();
    static void SetSpeechVolume(int volume);
    static int GetMovieVolume();
    static void SetMovieVolume(int volume);
    // Stored as given; above 0 turns remote vibration on, else off.
    static int GetRumbleSetting();
    static void SetRumbleSetting(int setting);
    // Stores 0..2 (anything else as 0) and hands the mode unchanged to the camera.
    static CCameraAvatar::ECameraControlMode GetCameraControlMode();
    static void SetCameraControlMode(CCameraAvatar::ECameraControlMode mode);
};
