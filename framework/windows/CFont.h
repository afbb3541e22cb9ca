#pragma once
// A font declared by a stream: no object exists; the record's post step loads
// "FONTS/<GENERIC or the language>/<name>.met" and ".txd" from the disc into a
// bank of the sprite-bank registry named after the font, once per name.
// Text users then find the font by that name.
#include <cstdint>

class CFont
{
public:
    static constexpr unsigned kNameSize = 32;
    static constexpr unsigned kMaxPath = 255;

    // The record's fields (class-wide: a record that leaves one out keeps the last).
    static char sacFontName[kNameSize];
    static bool sbIsGeneric;

    static void InitPropertyList();
    static void* CreateFont(); // no object: null
    static bool PostStuff(void* object);

    // False for an empty name, or when no bank slot was free; true when
    // loaded or already loaded.
    static bool Load(const char* name, bool generic, bool notify);
    // Builds "FONTS\G\name" with corrected separators; false when it does not fit.
    static bool BuildBasePath(const char* name, bool generic, char* out, unsigned size);
    // Files read by Load since start-up (for tests and the log).
    static unsigned GetFilesRead() { return suFilesRead; }

private:
    static unsigned suFilesRead;
};
