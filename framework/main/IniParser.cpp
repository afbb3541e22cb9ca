/*
 * Loads ini text into one static buffer, cuts it into tokens and hands each section's body to the
 * ParamSection registered under that name. parse() expects the current token to be '[', and
 * readNextSection reads the name and the ']' before calling the section's own parse with this
 * parser. That call must leave the next '[' as the current token, or none at the end of the text,
 * because the loop in parse() goes on from there. Buffer, size and position are shared by all
 * parsers, while token, line and error state belong to each one.
 */
#include "framework/main/IniParser.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "framework/main/ParamSection.h"
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

char g_szLastParsedIniFile[256] = {};

namespace {

Qorv::Memory::Token sIniToken(Qorv::Memory::kTransient, "IniParser", Qorv::Memory::kCategoryNone, 0);

// The one text buffer of every parse.
char g_pBuffer[IniParser::kBufferSize + 1];
unsigned int g_sBufferSize = 0;
unsigned int g_sBufferPos = 0;
bool sbReportErrors = true;

// Line ends count as blanks, so the tokenizer gives no sign of where a line stops.
bool _isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool _isSpecial(char c)
{
    return c == '[' || c == ']' || c == '=';
}

} // namespace

IniParser::IniParser(void* user) : mpUser(user)
{}

IniParser::~IniParser()
{
    // Frees only the array of pointers; the sections belong to the caller.
    Qorv::Memory::Free(mpSections);
}

bool IniParser::addSection(ParamSection* section)
{
    if (muSectionCount == muSectionCapacity)
    {
        // Capacity grows 4, 8, 16 and so on. The members change only after the allocation
        // succeeded, so a failed call leaves count and capacity as they were.
        unsigned int capacity = muSectionCapacity ? muSectionCapacity * 2 : 4;
        void* grown = Qorv::Memory::Realloc(mpSections, sizeof(ParamSection*) * capacity, &sIniToken);
        if (!grown)
            return false;
        mpSections = static_cast<ParamSection**>(grown);
        muSectionCapacity = capacity;
    }
    mpSections[muSectionCount++] = section;
    return true;
}

bool IniParser::parse(const char* file)
{
    std::snprintf(mszFile, sizeof mszFile, "%s", file ? file : "");
    // Reset here as well as in parse(), since a failed read prints its error before parse() is
    // reached.
    muLine = 1;
    muColumn = 0;
    if (!readFileToBuffer(file))
    {
        printErrorF("cannot be read, or is %u bytes or longer", kBufferSize);
        return false;
    }
    return parse();
}

bool IniParser::parseText(const char* text, unsigned int length)
{
    // The longest accepted text is 4,095 bytes.
    if (!text || length >= kBufferSize)
        return false;
    std::memcpy(g_pBuffer, text, length);
    g_pBuffer[length] = '\0';
    g_sBufferSize = length;
    g_sBufferPos = 0;
    return parse();
}

bool IniParser::readFileToBuffer(const char* file)
{
    Qorv::Status status;
    Qorv::FileIO::File* handle = Qorv::FileIO::Open(Qorv::FileIO::kDevice0, file, 0, &status);
    if (!handle)
        return false;
    uint32_t size = Qorv::FileIO::GetSize(handle, &status);
    // A short read also counts as failure, so a partly loaded file is never parsed.
    bool ok = status.Succeeded() && size < kBufferSize;
    if (ok)
        ok = Qorv::FileIO::Read(handle, g_pBuffer, size, &status) == size && status.Succeeded();
    Qorv::FileIO::Close(handle, nullptr);
    if (!ok)
    {
        // Empties the buffer, which a failed read may have partly overwritten.
        g_sBufferSize = g_sBufferPos = 0;
        return false;
    }
    g_pBuffer[size] = '\0';
    g_sBufferSize = size;
    g_sBufferPos = 0;
    return true;
}

void IniParser::_advance()
{
    // Looks at the character being left, so the line count rises once the position moves past a
    // line end.
    if (g_pBuffer[g_sBufferPos] == '\n')
    {
        ++muLine;
        muColumn = 0;
    }
    else
    {
        ++muColumn;
    }
    ++g_sBufferPos;
}

void IniParser::_skipBlanksAndComments()
{
    while (g_sBufferPos < g_sBufferSize)
    {
        char c = g_pBuffer[g_sBufferPos];
        if (c == '#')
        {
            // Stops on the line end without taking it; the outer loop then skips it as a blank and
            // _advance counts the line.
            while (g_sBufferPos < g_sBufferSize && g_pBuffer[g_sBufferPos] != '\n')
                _advance();
        }
        else if (_isBlank(c))
        {
            _advance();
        }
        else
        {
            return;
        }
    }
}

bool IniParser::nextToken()
{
    // Cleared first, so that reaching the end of the text leaves no current token, which is what
    // ends the loop in parse().
    mbHaveToken = false;
    mbQuoted = false;
    _skipBlanksAndComments();
    if (g_sBufferPos >= g_sBufferSize)
        return false;
    unsigned int length = 0;
    char c = g_pBuffer[g_sBufferPos];
    if (_isSpecial(c))
    {
        mszToken[length++] = c;
        _advance();
    }
    else if (c == '"')
    {
        // Marks the token as text, so a quoted "[" is not taken for a section header. An empty
        // pair of quotes gives an empty token that still counts as one.
        mbQuoted = true;
        _advance();
        while (g_sBufferPos < g_sBufferSize && g_pBuffer[g_sBufferPos] != '"')
        {
            // Tested before storing: 254 characters fit, the 255th fails, and the last byte of
            // mszToken stays free for the closing zero.
            if (length == kMaxToken)
                return _tooLong();
            mszToken[length++] = g_pBuffer[g_sBufferPos];
            _advance();
        }
        if (g_sBufferPos < g_sBufferSize && g_pBuffer[g_sBufferPos] == '"')
            _advance();
    }
    else
    {
        while (g_sBufferPos < g_sBufferSize)
        {
            c = g_pBuffer[g_sBufferPos];
            // The ending character is not consumed, so "a=b" gives the three tokens "a", "=" and
            // "b".
            if (_isBlank(c) || _isSpecial(c) || c == '#')
                break;
            if (length == kMaxToken)
                return _tooLong();
            mszToken[length++] = c;
            _advance();
        }
    }
    mszToken[length] = '\0';
    mbHaveToken = true;
    return true;
}

// The rest of an over-long token is never read as keys or values.
bool IniParser::_tooLong()
{
    // Remembered because the caller sees only a missing token, just as at the normal end of the
    // text; parse() uses the flag to tell the two apart.
    mbTokenTooLong = true;
    mszToken[0] = '\0';
    g_sBufferPos = g_sBufferSize;
    printError("token too long");
    return false;
}

bool IniParser::isSpecialToken(char special) const
{
    return mbHaveToken && !mbQuoted && mszToken[0] == special && mszToken[1] == '\0';
}

bool IniParser::parse()
{
    muLine = 1;
    muColumn = 0;
    mbTokenTooLong = false;
    mbErrorPrinted = false;
    if (g_sBufferSize == 0)
    {
        printError("the file is empty");
        return false;
    }
    // The result can be ignored because the loop tests mbHaveToken. A text of only blanks and
    // comments skips the loop and succeeds.
    nextToken();
    while (mbHaveToken)
    {
        if (!isSpecialToken('['))
        {
            printError("expecting '['");
            return false;
        }
        if (!readNextSection())
        {
            if (!mbErrorPrinted)
                printError("failed to read section");
            return false;
        }
    }
    return !mbTokenTooLong;
}

bool IniParser::readNextSection()
{
    if (!nextToken() || isSpecialToken(']') || isSpecialToken('[') || isSpecialToken('='))
    {
        printError("a section header without its name");
        return false;
    }
    // Copied because the next nextToken call overwrites mszToken, and the name is still needed for
    // the search and the messages.
    char name[kMaxToken + 1];
    std::memcpy(name, mszToken, sizeof name);
    if (!nextToken() || !isSpecialToken(']'))
    {
        printErrorF("section [%s without its ']'", name);
        return false;
    }
    for (unsigned int i = 0; i < muSectionCount; ++i)
    {
        // The first match wins, so a second section added under the same name is never reached. A
        // header repeated in the text goes to the same section again.
        if (strcasecmp(mpSections[i]->getName(), name) == 0)
            return mpSections[i]->parse(this);
    }
    printErrorF("unknown section [%s]", name);
    return false;
}

void IniParser::printError(const char* message)
{
    // One line per parse: the first reason is where it stopped.
    if (mbErrorPrinted)
        return;
    // Set even while reporting is off, so the state of the parse does not depend on logging.
    mbErrorPrinted = true;
    if (sbReportErrors)
        Qorv::Log::Warning("IniParser", "%s:%u:%u: %s", mszFile[0] ? mszFile : "ini text", muLine, muColumn,
                           message);
}

void IniParser::printErrorF(const char* format, ...)
{
    // Room for a token of full length plus 128 bytes for the wording and the closing zero;
    // anything longer is cut.
    char message[kMaxToken + 128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    printError(message);
}

void IniParser::SetErrorReporting(bool on)
{
    sbReportErrors = on;
}

void IniParser::printToBuffer(const char* format, ...)
{
    if (g_sBufferPos >= kBufferSize)
        return;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(g_pBuffer + g_sBufferPos, kBufferSize + 1 - g_sBufferPos, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would need, even when it was cut, so the step is
    // capped. At position 4,000 a text of 200 characters writes 96 and the position stops at
    // 4,096.
    if (written > 0)
        g_sBufferPos += static_cast<unsigned int>(written) < kBufferSize - g_sBufferPos
                            ? static_cast<unsigned int>(written)
                            : kBufferSize - g_sBufferPos;
}
