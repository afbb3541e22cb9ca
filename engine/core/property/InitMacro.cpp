/*
 * Cuts an init string into tokens in place: the text is copied to the caller's buffer, separators
 * there become terminators, and the token pointers point into that copy. Tokens therefore live
 * only as long as the buffer.
 */
#include "engine/core/property/InitMacro.h"

#include <cstring>

#include "engine/core/property/PropertyMemory.h"

namespace Qorv {

namespace {

bool _isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool _isSeparator(char c, bool pipeSeparated)
{
    if (pipeSeparated)
        return c == '|';
    return c == '(' || c == ')' || c == ',';
}

char* _skipBlanks(char* at)
{
    while (_isBlank(*at))
        ++at;
    return at;
}

char* _stripQuotes(char* token)
{
    // The closing quote goes first: a token that is one lone quote becomes empty, and the second
    // test then sees the terminator.
    size_t length = std::strlen(token);
    if (length > 0 && token[length - 1] == '"')
        token[--length] = '\0';
    if (token[0] == '"')
        ++token;
    return token;
}

} // namespace

bool InitMacro_Tokenize(const char* text, char* buffer, char** tokens, int* count, bool pipeSeparated)
{
    if (!count)
        return false;
    // Saved before the count is zeroed, so a failed call leaves 0 there.
    int capacity = *count;
    *count = 0;
    if (capacity < 1 || !text || !buffer || !tokens)
        return false;
    std::strcpy(buffer, text);

    int found = 0;
    tokens[found++] = _skipBlanks(buffer);
    bool quoted = false;
    for (char* at = tokens[0]; *at; ++at)
    {
        // A quote after a backslash does not toggle; the backslash stays in the token.
        if (*at == '"' && (at == buffer || at[-1] != '\\'))
            quoted = !quoted;
        if (quoted || !_isSeparator(*at, pipeSeparated))
            continue;
        *at = '\0';
        char* next = _skipBlanks(at + 1);
        if (!*next)
            break;
        if (found >= capacity)
            return false;
        tokens[found++] = next;
        // The loop's increment lands on the token's first character, so an opening quote or
        // another separator is seen: "a,,b" gives a, an empty token and b.
        at = next - 1;
    }
    for (int i = 0; i < found; ++i)
        tokens[i] = _stripQuotes(tokens[i]);
    *count = found;
    return true;
}

char* InitMacro_AllocateBuffer(const char* text)
{
    if (!text)
        return nullptr;
    return static_cast<char*>(PropertyMemory::Allocate(std::strlen(text) + 1));
}

void InitMacro_FreeBuffer(char* buffer)
{
    PropertyMemory::Free(buffer);
}

} // namespace Qorv
