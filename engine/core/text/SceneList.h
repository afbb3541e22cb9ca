#pragma once
// The disc's list of scenes ("scenes.ini"): short runs that each tell one
// story of the demo. The game reads it to start a scene, the disc builder to
// refuse a broken list before it reaches a disc.
//
//   # comment
//   [jetpack]
//   level  = Level2.stream
//   ini    = demo.ini
//   frames = 300
//   shows  = Zeth jumps and flies its jetpack
//
// One section per scene; its name is lower-case letters, digits, '-' and
// '_'. "level" and "frames" (a whole number above 0) are required; "ini" may
// be absent (the start-up level is played without one). Each value is the
// rest of its line, blanks at either end dropped. Anything else is an error
// with the file, the line and the reason.
#include <cstddef>

namespace Qorv {

struct SSceneEntry
{
    char mszName[32];
    char mszLevel[64];  // stream name
    char mszIni[64];    // "" when the level needs no ini file
    long miFrames;      // the scene's length, counted from its start
    char mszShows[160]; // one line: what the scene shows
};

class SceneList
{
public:
    static constexpr unsigned int kMaxScenes = 128;

    // Replaces the list with the scenes of text; fileName names the file in
    // errors. False (and the list empty) on the first fault; GetError says
    // "file:line: reason".
    bool Parse(const char* text, size_t length, const char* fileName);

    unsigned int GetCount() const { return muCount; }
    const SSceneEntry& Get(unsigned int index) const { return maScenes[index]; } // index below GetCount
    const SSceneEntry* Find(const char* name) const;                             // null when not listed
    const char* GetError() const { return mszError; }

    // Lower-case letters, digits, '-' and '_', at least one, shorter than the name field.
    static bool IsValidName(const char* name, size_t length);

private:
    bool _fail(const char* fileName, unsigned int line, const char* reason);
    bool _finishSection(const char* fileName, unsigned int line);
    bool _takeValue(const char* key, size_t keyLength, const char* value, size_t valueLength, const char* fileName,
                    unsigned int line);

    SSceneEntry maScenes[kMaxScenes] = {};
    unsigned int muCount = 0;
    bool mbHaveLevel = false;
    bool mbHaveFrames = false;
    unsigned int muSectionLine = 0;
    char mszError[256] = {};
};

} // namespace Qorv
