#pragma once
// Reader of settings files in ini syntax. A caller builds parameter sections
// (ParamSection), registers in each the keys it accepts with their target
// variables and defaults, adds the sections to a parser and parses a file from
// device 0. The whole file (under 4,096 bytes) is read into one shared buffer,
// so parsing is not re-entrant: one parse at a time, on one thread.
//
// Syntax: "[section]" headers; "key = value" lines; values are words or
// double-quoted texts (which may hold blanks, '=', '#' and line ends); '#'
// outside quotes starts a comment to the end of the line; tokens hold at most
// 254 characters, and a longer one fails the parse. Section names and keys
// match in any letter case.

namespace Qorv {
namespace Memory {
class Token;
}
} // namespace Qorv

class ParamSection;

// The name of the last ini file the game's reader read (at most 255 characters).
extern char g_szLastParsedIniFile[256];

class IniParser
{
public:
    static constexpr unsigned int kBufferSize = 4096;
    static constexpr unsigned int kMaxToken = 254;

    explicit IniParser(void* user);
    ~IniParser();
    IniParser(const IniParser&) = delete;
    IniParser& operator=(const IniParser&) = delete;

    // The section is referenced, not owned; sections are searched in the order added.
    bool addSection(ParamSection* section);

    // Reads the file and parses it; false on any failure (targets set before
    // the failure keep their new values).
    bool parse(const char* file);
    // Parses text held in memory (shorter than the buffer).
    bool parseText(const char* text, unsigned int length);
    // Parses the shared buffer.
    bool parse();
    bool readFileToBuffer(const char* file);

    // Reads the next token; false at the end of the text, and for a token
    // over kMaxToken characters (which fails the parse).
    bool nextToken();
    const char* getToken() const { return mszToken; }
    // True for a token that is one of '[', ']', '=' (never a quoted text).
    bool isSpecialToken(char special) const;
    bool hasToken() const { return mbHaveToken; }

    // Receives the parse errors, logged with the file, line and column while
    // reporting is on (the default).
    void printError(const char* message);
    // printError with a format.
    void printErrorF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void SetErrorReporting(bool on);

    // Appends formatted text at the shared buffer's read position (bounded by the buffer).
    static void printToBuffer(const char* format, ...);

    void* getUser() const { return mpUser; }
    const char* getFileName() const { return mszFile; }
    unsigned int getLine() const { return muLine; }
    unsigned int getColumn() const { return muColumn; }

private:
    bool readNextSection();
    void _skipBlanksAndComments();
    bool _tooLong();
    void _advance();

    ParamSection** mpSections = nullptr;
    unsigned int muSectionCount = 0;
    unsigned int muSectionCapacity = 0;
    char mszToken[kMaxToken + 1] = {};
    bool mbHaveToken = false;
    bool mbQuoted = false;
    bool mbTokenTooLong = false;
    bool mbErrorPrinted = false; // a specific reason is out: no general one
    char mszFile[256] = {};
    void* mpUser;
    unsigned int muColumn = 0;
    unsigned int muLine = 1;
};
