/*
 * Turns sectioned text into a fixed array of scene entries and stops at the first fault. Parse
 * cuts the text into lines; a header line closes the previous section and appends an entry, and a
 * key line goes to _takeValue, which fills the newest entry. The mbHave flags and muSectionLine
 * describe that newest entry alone, so a section has to be closed before they are reset. Faults go
 * through _fail, which empties the list, so a caller sees a complete list or none.
 */
#include "engine/core/text/SceneList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Qorv {

namespace {

bool isBlank(char c)
{
    // Lines are split at '\n' alone, so the '\r' of a CRLF file is left at the line's end and has
    // to count as blank.
    return c == ' ' || c == '\t' || c == '\r';
}

// Drops blanks at both ends of [begin, begin + length).
void trim(const char*& begin, size_t& length)
{
    while (length > 0 && isBlank(*begin))
    {
        ++begin;
        --length;
    }
    while (length > 0 && isBlank(begin[length - 1]))
        --length;
}

bool keyIs(const char* key, size_t length, const char* name)
{
    // The key is a slice of the line without a terminator; comparing lengths first keeps "lev"
    // from matching "level".
    return std::strlen(name) == length && std::strncmp(key, name, length) == 0;
}

// The value into a field; false when it does not fit.
bool copyField(char* field, size_t capacity, const char* value, size_t length)
{
    // Equality is refused too, because the terminator needs a byte: a 32-byte field takes 31
    // characters.
    if (length >= capacity)
        return false;
    std::memcpy(field, value, length);
    field[length] = '\0';
    return true;
}

} // namespace

bool SceneList::IsValidName(const char* name, size_t length)
{
    if (length == 0 || length >= sizeof(SSceneEntry::mszName))
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

const SSceneEntry* SceneList::Find(const char* name) const
{
    for (unsigned int i = 0; name && i < muCount; ++i)
        if (std::strcmp(maScenes[i].mszName, name) == 0)
            return &maScenes[i];
    return nullptr;
}

bool SceneList::_fail(const char* fileName, unsigned int line, const char* reason)
{
    std::snprintf(mszError, sizeof(mszError), "%s:%u: %s", fileName, line, reason);
    muCount = 0;
    return false;
}

// The section that ends here must have had its required keys; the line named
// is the section's header.
bool SceneList::_finishSection(const char* fileName, unsigned int line)
{
    // No section has begun, as at the first header or in a text of comments only; such a text
    // parses to an empty list.
    if (muCount == 0)
        return true;
    if (!mbHaveLevel)
        return _fail(fileName, line, "the scene has no \"level\"");
    if (!mbHaveFrames)
        return _fail(fileName, line, "the scene has no \"frames\"");
    return true;
}

bool SceneList::_takeValue(const char* key, size_t keyLength, const char* value, size_t valueLength,
                           const char* fileName, unsigned int line)
{
    // Parse rejects a key before the first header, so muCount is at least 1 here.
    SSceneEntry& scene = maScenes[muCount - 1];
    if (keyIs(key, keyLength, "level"))
    {
        if (mbHaveLevel)
            return _fail(fileName, line, "\"level\" given twice");
        if (valueLength == 0)
            return _fail(fileName, line, "\"level\" is empty");
        if (!copyField(scene.mszLevel, sizeof(scene.mszLevel), value, valueLength))
            return _fail(fileName, line, "the level name is too long");
        mbHaveLevel = true;
        return true;
    }
    if (keyIs(key, keyLength, "ini"))
    {
        if (!copyField(scene.mszIni, sizeof(scene.mszIni), value, valueLength))
            return _fail(fileName, line, "the ini name is too long");
        return true;
    }
    if (keyIs(key, keyLength, "shows"))
    {
        if (!copyField(scene.mszShows, sizeof(scene.mszShows), value, valueLength))
            return _fail(fileName, line, "\"shows\" is too long");
        return true;
    }
    if (!keyIs(key, keyLength, "frames"))
        return _fail(fileName, line, "unknown key (level, ini, frames, shows)");
    if (mbHaveFrames)
        return _fail(fileName, line, "\"frames\" given twice");
    char number[24];
    // strtol would skip leading blanks and take a sign; requiring a digit first rules out "+300",
    // "-5" and an empty value.
    if (!copyField(number, sizeof(number), value, valueLength) || number[0] < '0' || number[0] > '9')
        return _fail(fileName, line, "\"frames\" is not a whole number above 0");
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would be
    // mistaken for one here.
    errno = 0;
    const long frames = std::strtol(number, &end, 10);
    if (errno != 0 || *end != '\0' || frames <= 0)
        return _fail(fileName, line, "\"frames\" is not a whole number above 0");
    scene.miFrames = frames;
    mbHaveFrames = true;
    return true;
}

bool SceneList::Parse(const char* text, size_t length, const char* fileName)
{
    muCount = 0;
    mszError[0] = '\0';
    if (!fileName)
        fileName = "(scene list)";
    if (!text)
        return _fail(fileName, 0, "no text");
    unsigned int line = 0;
    for (size_t at = 0; at < length;)
    {
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', length - at));
        const size_t lineLength = end ? size_t(end - (text + at)) : length - at;
        const char* body = text + at;
        size_t bodyLength = lineLength;
        // Moves past the line before any continue. In "[a]\nframes = 5" (14 bytes) the first line
        // has length 3 and at becomes 4; the second has length 10 and no newline, so at becomes 14
        // and the loop ends.
        at += lineLength + (end ? 1 : 0);
        ++line;
        // Names and values end up as C strings, where an embedded 0 would silently cut them short.
        if (std::memchr(body, '\0', bodyLength))
            return _fail(fileName, line, "the file is not text");
        trim(body, bodyLength);
        if (bodyLength == 0 || body[0] == '#')
            continue;
        if (body[0] == '[')
        {
            // A lone "[" fails here as well, so bodyLength - 2 below cannot wrap.
            if (body[bodyLength - 1] != ']')
                return _fail(fileName, line, "a section header is \"[name]\"");
            if (!_finishSection(fileName, muSectionLine))
                return false;
            const char* name = body + 1;
            size_t nameLength = bodyLength - 2;
            trim(name, nameLength);
            if (!IsValidName(name, nameLength))
                return _fail(fileName, line, "a scene name is lower-case letters, digits, '-' and '_' (at most 31)");
            char candidate[sizeof(SSceneEntry::mszName)];
            copyField(candidate, sizeof(candidate), name, nameLength);
            if (Find(candidate))
                return _fail(fileName, line, "the scene is listed twice");
            if (muCount >= kMaxScenes)
                return _fail(fileName, line, "too many scenes");
            SSceneEntry& scene = maScenes[muCount++];
            // Wipes what an earlier Parse left in this slot, so an absent key reads as "".
            scene = SSceneEntry{};
            copyField(scene.mszName, sizeof(scene.mszName), candidate, nameLength);
            mbHaveLevel = mbHaveFrames = false;
            muSectionLine = line;
            continue;
        }
        // The first '=' splits, so a value may contain more of them. In "frames = 300" it is at
        // index 7: the key slice has 7 characters, the value slice 12 - 7 - 1 = 4, and trimming
        // leaves "frames" and "300".
        const char* equals = static_cast<const char*>(std::memchr(body, '=', bodyLength));
        if (!equals)
            return _fail(fileName, line, "expected \"key = value\" or \"[name]\"");
        if (muCount == 0)
            return _fail(fileName, line, "a key before the first scene's \"[name]\"");
        const char* key = body;
        size_t keyLength = size_t(equals - body);
        const char* value = equals + 1;
        size_t valueLength = bodyLength - keyLength - 1;
        trim(key, keyLength);
        trim(value, valueLength);
        if (!_takeValue(key, keyLength, value, valueLength, fileName, line))
            return false;
    }
    // The last section has no following header to close it.
    return _finishSection(fileName, muSectionLine);
}

} // namespace Qorv
