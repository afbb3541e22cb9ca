#pragma once
// The game's ini reader, defined by the game; scripts ask for a file by name.
// After a successful read (or any read when forced) the results are applied
// and g_szLastParsedIniFile names the file.

// False when nothing was applied: the file is not on the disc (the name is a
// disc path like any other) or a failed parse was not forced.
bool ReadIniFile(const char* fileName, bool force);

// The debug menu's ini file names 0..5. Outside 0..5 Get gives "" and Set does nothing.
const char* DebugMenu_GetIniFile(int index);
void DebugMenu_SetIniFile(int index, const char* name);

