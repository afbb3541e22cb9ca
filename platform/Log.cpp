/*
 * Formats leveled diagnostic lines and hands each, whole, to an installed sink or to standard
 * error. The printing functions all end in PrintV, which counts warnings, drops lines the level
 * excludes, builds prefix and message in one buffer and passes it to deliver. One mutex covers
 * both the sink pointer and the output, while the level and the warning count are relaxed atomics
 * read without it. ConfigureLevel picks the starting level from two text values through
 * ParseLevel.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace Qorv {
namespace Log {

namespace {

std::atomic<int> siLevel{kInfo};
std::atomic<unsigned int> suWarningCount{0};
std::mutex sLineMutex; // guards spSink and keeps each line whole
Sink* spSink = nullptr;

const char* marker(ELevel level)
{
    switch (level)
    {
        case kError:
            return "error: ";
        case kWarning:
            return "warning: ";
        default:
            return "";
    }
}

void deliver(ELevel level, const char* channel, char* line, int prefixLength, int messageLength)
{
    std::lock_guard<std::mutex> hold(sLineMutex);
    if (spSink)
    {
        // The message is still null-terminated here, since the line end is added only on the
        // standard error path.
        spSink->Write(level, channel, line + prefixLength);
        return;
    }
    // The buffer has room for the line end where the terminator was: one write per line.
    const size_t length = static_cast<size_t>(prefixLength) + static_cast<size_t>(messageLength);
    // With "Physics: warning: " (18 characters) and a 3-character message, the line end goes to
    // index 21 and 22 bytes are written.
    line[length] = '\n';
    std::fwrite(line, 1, length + 1, stderr);
}

} // namespace

void PrintV(ELevel level, const char* channel, const char* format, va_list args)
{
    if (level == kWarning)
        suWarningCount.fetch_add(1, std::memory_order_relaxed);
    if (!IsEnabled(level))
        return;
    if (!channel)
        channel = "";
    // Most lines fit the stack; a long one (a script's print) goes to the heap.
    char stackLine[1024];
    int prefixLength =
        std::snprintf(stackLine, sizeof(stackLine), "%s%s%s", channel, channel[0] ? ": " : "", marker(level));
    if (prefixLength < 0 || prefixLength >= static_cast<int>(sizeof(stackLine)) / 2)
        prefixLength = 0; // a channel this long is a mistake; keep the message
    // Ends the string at the message start, which matters when the prefix was just dropped or the
    // formatting below fails before writing.
    stackLine[prefixLength] = '\0';
    va_list again;
    // The first vsnprintf uses up args, so formatting a long line a second time needs its own
    // copy.
    va_copy(again, args);
    char* line = stackLine;
    int messageLength =
        std::vsnprintf(stackLine + prefixLength, sizeof(stackLine) - static_cast<size_t>(prefixLength), format, args);
    if (messageLength < 0)
        messageLength = static_cast<int>(std::strlen(stackLine + prefixLength));
    char* heapLine = nullptr;
    // vsnprintf returns the full length even when it cuts the text. Prefix and message may total
    // 1023 characters on the stack; 1024 would leave no place for the terminator.
    if (prefixLength + messageLength >= static_cast<int>(sizeof(stackLine)))
    {
        heapLine = static_cast<char*>(std::malloc(static_cast<size_t>(prefixLength) + messageLength + 1));
        if (heapLine)
        {
            std::memcpy(heapLine, stackLine, static_cast<size_t>(prefixLength));
            std::vsnprintf(heapLine + prefixLength, static_cast<size_t>(messageLength) + 1, format, again);
            line = heapLine;
        }
        else
            messageLength = static_cast<int>(sizeof(stackLine)) - 1 - prefixLength; // cut, but printed
    }
    va_end(again);
    deliver(level, channel, line, prefixLength, messageLength);
    std::free(heapLine);
}

void Print(ELevel level, const char* channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(level, channel, format, args);
    va_end(args);
}

void Error(const char* channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(kError, channel, format, args);
    va_end(args);
}

void Warning(const char* channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(kWarning, channel, format, args);
    va_end(args);
}

void Info(const char* channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(kInfo, channel, format, args);
    va_end(args);
}

void Debug(const char* channel, const char* format, ...)
{
    if (!IsEnabled(kDebug))
        return;
    va_list args;
    va_start(args, format);
    PrintV(kDebug, channel, format, args);
    va_end(args);
}

void SetLevel(ELevel level)
{
    siLevel.store(level, std::memory_order_relaxed);
}

ELevel GetLevel()
{
    return static_cast<ELevel>(siLevel.load(std::memory_order_relaxed));
}

bool IsEnabled(ELevel level)
{
    // Lower values are more severe: at kInfo (2) a warning (1) passes and a debug line (3) does
    // not.
    return level <= siLevel.load(std::memory_order_relaxed);
}

bool ParseLevel(const char* name, ELevel& level)
{
    static const struct
    {
        const char* mpName;
        ELevel meLevel;
    } kNames[] = {{"error", kError}, {"warning", kWarning}, {"info", kInfo}, {"debug", kDebug}};
    if (!name)
        return false;
    for (const auto& entry : kNames)
    {
        // The whole word must match, so "WARNING" is accepted but "warn" is not.
        if (strcasecmp(name, entry.mpName) == 0)
        {
            level = entry.meLevel;
            return true;
        }
    }
    return false;
}

void ConfigureLevel(const char* option, const char* environment)
{
    const struct
    {
        const char* mpValue;
        const char* mpSource;
    } sources[] = {{option, "--log-level"}, {environment, kEnvironmentVariable}};
    ELevel chosen = kInfo;
    bool found = false;
    // Goes on after a usable option, so a bad environment value is still reported. An empty value
    // counts as absent.
    for (const auto& source : sources)
    {
        ELevel level = kInfo;
        if (!source.mpValue || !source.mpValue[0])
            continue;
        if (!ParseLevel(source.mpValue, level))
        {
            Warning("Log", "%s \"%s\" is not a level (error, warning, info or debug); ignored", source.mpSource,
                    source.mpValue);
            continue;
        }
        // The first usable value wins: option "debug" with environment "error" gives kDebug.
        if (!found)
            chosen = level;
        found = true;
    }
    // Set last, so the warnings above are filtered by the level in force before the call.
    SetLevel(chosen);
}

Sink* SetSink(Sink* sink)
{
    // Waits for a Write in progress, so once this returns the previous sink gets no more lines and
    // its owner may destroy it. Calling this from inside Write would lock the mutex twice.
    std::lock_guard<std::mutex> hold(sLineMutex);
    Sink* previous = spSink;
    spSink = sink;
    return previous;
}

unsigned int GetWarningCount()
{
    return suWarningCount.load(std::memory_order_relaxed);
}

void ResetWarningCount()
{
    suWarningCount.store(0, std::memory_order_relaxed);
}

} // namespace Log
} // namespace Qorv
