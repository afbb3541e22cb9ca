#include "game/main/CQexGameOptions.h"

#include "engine/core/system/CallTrace.h"
#include "engine/shell/Variable.h"
#include "game/main/QexIni.h"
#include "game/player/ProtoControls.h"

namespace {

// Every access to the shell variables goes through these two.
int getValue(const char* name)
{
    int value = 0;
    Qorv::Shell::Variable::GetIntegerValue(name, value);
    return value;
}

void setValue(const char* name, int value)
{
    Qorv::Shell::Variable::SetIntegerValue(name, value);
}

// Joins a variable that exists, or makes it with the value.
void join(const char* name, int valueWhenNew)
{
    int value = 0;
    if (!Qorv::Shell::Variable::GetIntegerValue(name, value))
        setValue(name, valueWhenNew);
}

bool storableMode(int mode)
{
    return mode >= 0 && mode <= 2;
}

} // namespace

void CQexGameOptions::Init()
{
    Qorv::CallTrace::Record("CQexGameOptions::Init");
    join(kMusicVolume, 0);
    join(kSFXVolume, 0);
    join(kSpeechVolume, 0);
    join(kMovieVolume, 0);
    const int mode = CCameraAvatar::GetCameraControlMode();
    setValue(kCameraMode, storableMode(mode) ? mode : 0);
    setValue(kRumble, ProtoControls::IsVibrationEnabled() ? 1 : 0);
    setValue(kShellDisallowDebug, g_QexIniData.mbShellAllowDebug ? 0 : 1);
}

int CQexGameOptions::GetMusicVolume()
{
    return getValue(kMusicVolume);
}

void CQexGameOptions::SetMusicVolume(int volume)
{
    setValue(kMusicVolume, volume);
}

int CQexGameOptions::GetSFXVolume()
{
    return getValue(kSFXVolume);
}

void CQexGameOptions::SetSFXVolume(int volume)
{
    setValue(kSFXVolume, volume);
}

int CQexGameOptions::GetSpeechVolume()
{
    return getValue(kSpeechVolume);
}

void CQexGameOptions::SetSpeechVolume(int volume)
{
    setValue(kSpeechVolume, volume);
}

int CQexGameOptions::GetMovieVolume()
{
    return getValue(kMovieVolume);
}

void CQexGameOptions::SetMovieVolume(int volume)
{
    setValue(kMovieVolume, volume);
}

int CQexGameOptions::GetRumbleSetting()
{
    return getValue(kRumble);
}

void CQexGameOptions::SetRumbleSetting(int setting)
{
    setValue(kRumble, setting);
    ProtoControls::EnableVibration(setting > 0);
}

CCameraAvatar::ECameraControlMode CQexGameOptions::GetCameraControlMode()
{
    return static_cast<CCameraAvatar::ECameraControlMode>(getValue(kCameraMode));
}

void CQexGameOptions::SetCameraControlMode(CCameraAvatar::ECameraControlMode mode)
{
    setValue(kCameraMode, storableMode(mode) ? mode : 0);
    CCameraAvatar::SetCameraControlMode(mode);
}
