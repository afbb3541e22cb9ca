#pragma once
// The debug output: every diagnostic line of the program, from every layer,
// goes through here to standard error (the stand-in for the console's debug
// print).
//
// A line has a level and a channel, the subsystem or class it comes from, and
// prints as "<channel>: <message>"; errors and warnings carry a marker after
// the channel ("Physics: warning: ..."). Lines below the chosen level are
// dropped before they are formatted, so a disabled debug line costs one load.
//
//   error    something asked for was not done: a file not read, a record
//            rejected as broken, a start-up step or a load failed, no memory
//   warning  something odd was worked around: a value replaced or clamped, a
//            request refused or dropped (a fixed table is full), bad data skipped
//   info     progress worth seeing in a normal run (the default level): a level
//            loaded, a game saved, where the saves go; a few lines a minute
//   debug    developer detail: a script's own prints, per-object and per-level
//            set-up, each hit, menu page or AI decision
//
// Any thread may log; each line is written whole, under one lock, so lines of
// the disc worker, the rumble thread and the loading screen never interleave.
// Warnings are counted whether or not they print, so a level load can report
// how many it raised.
#include <cstdarg>

#define QORV_LOG_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))

namespace Qorv {
namespace Log {

enum ELevel : int
{
    kError = 0,
    kWarning = 1,
    kInfo = 2,
    kDebug = 3,
};

// Receives the lines that pass the level instead of standard error. Called
// under the log's lock, one line at a time; it must not log itself.
class Sink
{
public:
    virtual ~Sink() = default;
    // message has no channel prefix and no line end; channel may be empty.
    virtual void Write(ELevel level, const char* channel, const char* message) = 0;
};

// channel null or empty: the message prints without a prefix.
void Error(const char* channel, const char* format, ...) QORV_LOG_FORMAT(2, 3);
void Warning(const char* channel, const char* format, ...) QORV_LOG_FORMAT(2, 3);
void Info(const char* channel, const char* format, ...) QORV_LOG_FORMAT(2, 3);
void Debug(const char* channel, const char* format, ...) QORV_LOG_FORMAT(2, 3);
void Print(ELevel level, const char* channel, const char* format, ...) QORV_LOG_FORMAT(3, 4);
void PrintV(ELevel level, const char* channel, const char* format, va_list args) QORV_LOG_FORMAT(3, 0);

// The level: lines above it are dropped. Default kInfo.
void SetLevel(ELevel level);
ELevel GetLevel();
bool IsEnabled(ELevel level);
// "error", "warning", "info" or "debug", in any letter case; false (level
// untouched) for anything else or null.
bool ParseLevel(const char* name, ELevel& level);
// The program's choice: the option's value (--log-level) wins over the
// environment's (QORV_LOG); either may be null. An unknown value is reported
// and ignored; with no usable value the level is kInfo.
void ConfigureLevel(const char* option, const char* environment);
constexpr const char* kEnvironmentVariable = "QORV_LOG";

// Null restores standard error. Returns the sink that was installed (null:
// standard error), so a test can put it back.
Sink* SetSink(Sink* sink);

// Warnings logged since the last reset, printed or not.
unsigned int GetWarningCount();
void ResetWarningCount();

} // namespace Log
} // namespace Qorv
