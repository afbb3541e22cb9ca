#pragma once
// The game's ini files: one section, "QEX", read only when a script asks for a
// file. The system keys fill g_IniData (start-up stream, shell streams, seed),
// the platform keys the video and dither modes, and "inifile1".."inifile6" the
// debug menu's list of ini files. After a successful read (or any read when
// forced) the results are applied and g_szLastParsedIniFile names the file.

// Nothing changes when the file is not on the disc; false then, and when a
// failed parse was not forced. The name is a disc path like any other: absolute
// paths and ".." are refused.
bool ReadIniFile(const char* fileName, bool force);

// The debug menu's ini file names 0..5 (63 characters each); name 0 is
// "qex_settings.ini". Outside 0..5 Get gives "" and Set does nothing.
const char* DebugMenu_GetIniFile(int index);
void DebugMenu_SetIniFile(int index, const char* name);
