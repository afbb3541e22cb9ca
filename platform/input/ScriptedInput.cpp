// The scripted backend: a text file of timed inputs, one per line,
//   <frame> <device> <input> <value>
// applied to the device state before the poll of that frame, and lines
//   include <file> [through <frame>]
// that take another file's inputs (up to that frame) in their place, and
//   <frame> mark <name>
// that name a moment of the run, and
//   <frame> random restart <seed>
// that restart the game's random sources there. The format is described in
// README.md ("Scripted input").
#include "platform/Log.h"
#include "platform/PlatformInput.h"
#include "platform/input/InputBackends.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace Qorv {
namespace PlatformInput {
namespace {

// Selects what a script input does: CheckValue takes the allowed range from it, and ApplyRemote
// and ApplyPad take the target.
enum EField
{
    kFieldButton,
    kFieldAccel,
    kFieldPointer,
    kFieldPointerValid,
    kFieldDistance,
    kFieldRoll,
    kFieldStick,
    kFieldUnitAccel,
    kFieldConnect,
    kFieldUnit,
    kFieldError,
    kFieldBattery,
    kFieldSample,
    kFieldPadStick,
    kFieldPadSubStick,
};

// One row of the input tables. Events point at these rows, so the tables have to outlive them,
// which static storage ensures.
struct SFieldName
{
    const char* mpName;
    EField meField;
    uint32_t muParam; // button bit or axis
};

const SFieldName kRemoteFields[] = {
    {"left", kFieldButton, kRemoteLeft},
    {"right", kFieldButton, kRemoteRight},
    {"down", kFieldButton, kRemoteDown},
    {"up", kFieldButton, kRemoteUp},
    {"1", kFieldButton, kRemote1},
    {"2", kFieldButton, kRemote2},
    {"a", kFieldButton, kRemoteA},
    {"b", kFieldButton, kRemoteB},
    {"minus", kFieldButton, kRemoteMinus},
    {"home", kFieldButton, kRemoteHome},
    {"plus", kFieldButton, kRemotePlus},
    {"c", kFieldButton, kUnitC},
    {"z", kFieldButton, kUnitZ},
    {"accel.x", kFieldAccel, 0},
    {"accel.y", kFieldAccel, 1},
    {"accel.z", kFieldAccel, 2},
    {"pointer.x", kFieldPointer, 0},
    {"pointer.y", kFieldPointer, 1},
    {"pointer.valid", kFieldPointerValid, 0},
    {"dist", kFieldDistance, 0},
    {"roll", kFieldRoll, 0},
    {"stick.x", kFieldStick, 0},
    {"stick.y", kFieldStick, 1},
    {"unit.accel.x", kFieldUnitAccel, 0},
    {"unit.accel.y", kFieldUnitAccel, 1},
    {"unit.accel.z", kFieldUnitAccel, 2},
    {"connect", kFieldConnect, 0},
    {"unit", kFieldUnit, 0},
    {"error", kFieldError, 0},
    {"battery", kFieldBattery, 0},
    {"sample", kFieldSample, 0},
};

// Separate from the remote's table because the same name can mean another field: stick.x is a
// whole number from -128 to 127 here and a fraction from -1 to 1 on a remote.
const SFieldName kPadFields[] = {
    {"left", kFieldButton, kPadLeft},   {"right", kFieldButton, kPadRight}, {"down", kFieldButton, kPadDown},
    {"up", kFieldButton, kPadUp},       {"z", kFieldButton, kPadZ},         {"r", kFieldButton, kPadR},
    {"l", kFieldButton, kPadL},         {"a", kFieldButton, kPadA},         {"b", kFieldButton, kPadB},
    {"x", kFieldButton, kPadX},         {"y", kFieldButton, kPadY},         {"start", kFieldButton, kPadStart},
    {"stick.x", kFieldPadStick, 0},     {"stick.y", kFieldPadStick, 1},     {"cstick.x", kFieldPadSubStick, 0},
    {"cstick.y", kFieldPadSubStick, 1}, {"connect", kFieldConnect, 0},      {"error", kFieldError, 0},
};

// One input line that passed its checks, so the apply functions convert its value without testing
// it again.
struct SEvent
{
    uint32_t muFrame;
    bool mbPad;
    int miIndex;
    const SFieldName* mpField;
    float mfValue;
};

struct SMark
{
    uint32_t muFrame;
    std::string mName;
};

struct SRandomRestart
{
    uint32_t muFrame;
    uint32_t muSeed;
};

std::vector<SEvent> sEvents;
std::vector<SMark> sMarks;                   // in frame order
std::vector<SRandomRestart> sRandomRestarts; // in frame order
// The first event not yet applied. It only moves forward while a script runs, so each event is
// applied once.
size_t suNext = 0;
// Frame 0 of the script is this poll; a held script applies nothing until
// it is started.
uint32_t suOrigin = 0;
bool sbHeld = false;
std::string sName;
bool sbLoaded = false;
// Survives ScriptReset; a successful load clears it.
std::string sError;

// Names match exactly, including case; null means that this kind of device has no such input.
const SFieldName* FindField(bool pad, const char* name)
{
    const SFieldName* begin = pad ? kPadFields : kRemoteFields;
    const size_t count = pad ? std::size(kPadFields) : std::size(kRemoteFields);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(begin[i].mpName, name) == 0)
            return &begin[i];
    return nullptr;
}

// Splits the last digit from the device kind: "remote2" gives index 2 and "remote". The index is
// at most 3, and a bare digit is refused for want of a kind.
bool ParseDevice(const std::string& text, bool& pad, int& index)
{
    const size_t digit = text.size() - 1;
    if (text.size() < 2 || text[digit] < '0' || text[digit] > '3')
        return false;
    index = text[digit] - '0';
    const std::string kind = text.substr(0, digit);
    pad = kind == "pad";
    return pad || kind == "remote";
}

bool IsWhole(float value)
{
    return std::floor(value) == value;
}

// Checks the value against what the field can hold; null when it fits.
const char* CheckValue(const SFieldName& field, float value)
{
    // strtof accepts "nan" and "inf" and turns an overflow into infinity, so this comes before the
    // range checks and covers the fields that have none.
    if (!std::isfinite(value))
        return "value is not a finite number";
    switch (field.meField)
    {
        case kFieldButton:
        case kFieldConnect:
        case kFieldUnit:
            return (value == 0.0f || value == 1.0f) ? nullptr : "value must be 0 or 1";
        case kFieldBattery:
            return (IsWhole(value) && value >= 0.0f && value <= 4.0f) ? nullptr : "battery must be 0 to 4";
        case kFieldStick:
        // These are host floats with any fraction allowed, while the pad sticks below are stored
        // as signed bytes and so need whole numbers in that range.
        case kFieldPointer:
            return (value >= -1.0f && value <= 1.0f) ? nullptr : "value must be -1 to 1";
        case kFieldPadStick:
        case kFieldPadSubStick:
            return (IsWhole(value) && value >= -128.0f && value <= 127.0f) ? nullptr : "pad stick must be -128 to 127";
        case kFieldError:
        case kFieldPointerValid:
            return (IsWhole(value) && std::fabs(value) <= 1000.0f) ? nullptr : "value must be a small whole number";
        // Accelerations, distance, roll and sample take any finite number.
        default:
            return nullptr;
    }
}

// Stores and logs the message, then returns false so that a parser can end with "return
// Fail(...)". Text beyond the buffer is cut.
bool Fail(const char* name, int line, const char* message)
{
    char buffer[512];
    // Line 0 is the file as a whole (it could not be read): no line to name.
    if (line > 0)
        std::snprintf(buffer, sizeof buffer, "%s:%d: %s", name, line, message);
    else
        std::snprintf(buffer, sizeof buffer, "%s: %s", name, message);
    sError = buffer;
    // The message goes in as an argument, not as the format, since a path in it may contain a
    // percent sign.
    Log::Error("input script", "%s", buffer);
    return false;
}

// Includes nest at most this deep; a file larger than the limit is refused
// (an include can name any file, a device or a huge one among them).
constexpr int kMaxIncludeDepth = 8;
// 16 MiB, or 16777216 bytes.
constexpr long long kMaxScriptBytes = 16ll << 20;

// The files being read, outermost first, by device and inode: an include of
// one of them would never end.
using FileIds = std::vector<std::pair<unsigned long long, unsigned long long>>;

// What one file's inputs are read with: the last frame kept (includes cut
// the inputs after theirs) and the files it sits in.
struct SParse
{
    // The default cuts nothing, as no frame number can exceed it.
    uint32_t muThrough = UINT32_MAX;
    int miDepth = 0; // includes between it and the loaded script
    // This and the other pointers lead to LoadText's locals. Copying an SParse for an include
    // therefore still collects into the same lists.
    FileIds* mpFiles = nullptr;
    std::vector<SMark>* mpMarks = nullptr;
    std::vector<SRandomRestart>* mpRandomRestarts = nullptr;
    bool mbStrict = false;           // lines must come in frame order
    uint32_t* mpLastFrame = nullptr; // the frame of the line read before, shared by includes
};

// Declared early because ParseInclude and ParseText call each other through ParseLine.
bool ParseText(const char* text, const char* name, const SParse& parse, std::vector<SEvent>& events);

// Reads a text file whole; null with the reason otherwise. An include must
// name a regular file (a device or a pipe that it named could block or never
// end); the file given to the program may be a pipe.
const char* ReadScriptFile(const std::string& path, bool regularOnly, std::string& text, FileIds::value_type& id)
{
    struct stat info;
    // stat follows symbolic links, so a link and its target get the same id and cannot hide an
    // include loop.
    if (::stat(path.c_str(), &info) != 0)
        return "cannot open the file";
    // Tested before fopen, because opening a pipe can itself block.
    if (regularOnly && !S_ISREG(info.st_mode))
        return "not a regular file";
    id = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "cannot open the file";
    char buffer[4096];
    size_t count;
    // Stops soon after the limit is passed, so an endless source cannot fill the memory; the text
    // may exceed the limit by up to one buffer before it is refused below.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= size_t(kMaxScriptBytes))
        text.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return "read error";
    if (text.size() > size_t(kMaxScriptBytes))
        return "the file is too large";
    // The parser works on a C string, so a zero byte would silently end the script there.
    if (text.find('\0') != std::string::npos)
        return "the file is not text";
    return nullptr;
}

// "include <file> [through <frame>]": the file's inputs, up to that frame
// and within the includer's own limit, in the line's place; the file named
// relative to the includer's folder.
bool ParseInclude(const std::string& body, const char* name, int lineNumber, const SParse& parse,
                  std::vector<SEvent>& events)
{
    char keyword[16], fileText[1024], throughText[16], frameText[32], extra[2];
    // The fifth field exists only to catch surplus words: they raise the count to 5, which is
    // refused. Since fields end at white space, a file name cannot contain any.
    const int count = std::sscanf(body.c_str(), "%15s %1023s %15s %31s %1s", keyword, fileText, throughText,
                                  frameText, extra);
    if ((count != 2 && count != 4) || (count == 4 && std::strcmp(throughText, "through") != 0))
        return Fail(name, lineNumber, "expected: include file [through frame]");
    SParse inner = parse;
    if (count == 4)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long frame = std::strtoul(frameText, &end, 10);
        // strtoul accepts a minus sign and wraps the number, so the sign is tested by hand. The
        // last comparison matters where unsigned long has 64 bits.
        if (*end != '\0' || frameText[0] == '-' || errno != 0 || frame > 0xFFFFFFFFul)
            return Fail(name, lineNumber, "bad frame number");
        // An inner limit can only tighten the outer one: "through 500" inside a file that was
        // included through 300 still stops at 300.
        inner.muThrough = std::min(parse.muThrough, uint32_t(frame));
    }
    std::string path = fileText;
    const char* slash = std::strrchr(name, '/');
    // "intro.txt" included from "scripts/run.txt" becomes "scripts/intro.txt". An absolute path
    // stays as written, as does any path when the includer's name has no slash.
    if (path[0] != '/' && slash)
        path = std::string(name, size_t(slash - name) + 1) + path;
    // The loaded script has depth 0, so a file at depth 8 is still read but may not include
    // another.
    if (parse.miDepth >= kMaxIncludeDepth)
        return Fail(name, lineNumber, "includes nested too deep");
    ++inner.miDepth;
    std::string text;
    FileIds::value_type id;
    if (const char* problem = ReadScriptFile(path, true, text, id))
        return Fail(name, lineNumber, (std::string(problem) + ": " + path).c_str());
    // Only files still being read are in the list, so including the same file twice in a row is
    // allowed.
    if (std::find(parse.mpFiles->begin(), parse.mpFiles->end(), id) != parse.mpFiles->end())
        return Fail(name, lineNumber, ("the file includes itself: " + path).c_str());
    parse.mpFiles->push_back(id);
    const bool parsed = ParseText(text.c_str(), path.c_str(), inner, events);
    // Removed on failure too, so the list again holds just the files around this one.
    parse.mpFiles->pop_back();
    return parsed;
}

// An empty name is refused, and the character ranges are spelled out so that the locale has no say
// in them.
bool IsMarkName(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text)
    {
        const char c = *text;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// "frame mark name": the name goes into file names, so it keeps to letters,
// digits, '-' and '_', and one name marks one moment.
bool ParseMark(uint32_t frame, int count, const char* markName, const char* name, int lineNumber, const SParse& parse)
{
    // Checked first, because markName is filled only when the line has a third word.
    if (count != 3)
        return Fail(name, lineNumber, "expected: frame mark name");
    if (!IsMarkName(markName))
        return Fail(name, lineNumber, "a mark's name is letters, digits, '-' and '_'");
    for (const SMark& mark : *parse.mpMarks)
        if (mark.mName == markName)
            return Fail(name, lineNumber, (std::string("the mark \"") + markName + "\" is named twice").c_str());
    // A mark past the limit is checked like the others but not kept.
    if (frame <= parse.muThrough)
        parse.mpMarks->push_back({frame, markName});
    return true;
}

// "frame random restart seed": the seed is what the game's sources are
// seeded with, a 32-bit number written in decimal.
bool ParseRandomRestart(uint32_t frame, int count, const char* verb, const char* seedText, const char* name,
                        int lineNumber, const SParse& parse)
{
    // The count comes first, as verb and seedText hold nothing on a shorter line.
    if (count != 4 || std::strcmp(verb, "restart") != 0)
        return Fail(name, lineNumber, "expected: frame random restart seed");
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(seedText, &end, 10);
    // Asking for a leading digit rules out both signs; strtoull would otherwise wrap a negative
    // seed into a large number.
    if (*end != '\0' || seedText[0] < '0' || seedText[0] > '9' || errno != 0 || seed > 0xFFFFFFFFull)
        return Fail(name, lineNumber, "bad seed (a whole number from 0 to 4294967295)");
    if (frame <= parse.muThrough)
        parse.mpRandomRestarts->push_back({frame, uint32_t(seed)});
    return true;
}

// Sorts a line into include, mark, random restart or input. "120 remote0 stick.x 0.5 # lean" loses
// its comment, scans as four words and becomes an event for frame 120 on remote 0 with value 0.5.
bool ParseLine(const std::string& line, const char* name, int lineNumber, const SParse& parse,
               std::vector<SEvent>& events)
{
    char frameText[32], deviceText[32], fieldText[32], valueText[64], extra[2];
    // Without a '#', find gives npos and substr returns the whole line.
    const std::string body = line.substr(0, line.find('#'));
    // Looked at before the general scan, since an include has no frame number and its path can be
    // longer than the fields there.
    if (std::sscanf(body.c_str(), "%31s", frameText) == 1 && std::strcmp(frameText, "include") == 0)
        return ParseInclude(body, name, lineNumber, parse, events);
    const int count =
        std::sscanf(body.c_str(), "%31s %31s %31s %63s %1s", frameText, deviceText, fieldText, valueText, extra);
    // Blank lines and lines with only a comment end here; sscanf returns EOF for them.
    if (count <= 0)
        return true;
    // The count guards deviceText, which a line of one word leaves unset.
    const bool mark = count >= 2 && std::strcmp(deviceText, "mark") == 0;
    const bool random = count >= 2 && std::strcmp(deviceText, "random") == 0;
    // Marks and restarts have their own word counts, which their parsers check.
    if (count != 4 && !mark && !random)
        return Fail(name, lineNumber, "expected: frame device input value");
    char* end = nullptr;
    errno = 0;
    const unsigned long frame = std::strtoul(frameText, &end, 10);
    if (*end != '\0' || frameText[0] == '-' || errno != 0 || frame > 0xFFFFFFFFul)
        return Fail(name, lineNumber, "bad frame number");
    // Equal frames pass, so several inputs can share one. The comparison runs across include
    // borders, because the last frame is shared.
    if (parse.mbStrict && uint32_t(frame) < *parse.mpLastFrame)
    {
        char message[96];
        std::snprintf(message, sizeof message, "frame %lu comes before frame %u of the line above", frame,
                      *parse.mpLastFrame);
        return Fail(name, lineNumber, message);
    }
    *parse.mpLastFrame = uint32_t(frame);
    if (mark)
        return ParseMark(uint32_t(frame), count, fieldText, name, lineNumber, parse);
    if (random)
        return ParseRandomRestart(uint32_t(frame), count, fieldText, valueText, name, lineNumber, parse);
    SEvent event{uint32_t(frame), false, 0, nullptr, 0.0f};
    if (!ParseDevice(deviceText, event.mbPad, event.miIndex))
        return Fail(name, lineNumber, "unknown device (remote0-3, pad0-3)");
    event.mpField = FindField(event.mbPad, fieldText);
    if (!event.mpField)
        return Fail(name, lineNumber, "unknown input for this device");
    event.mfValue = std::strtof(valueText, &end);
    // Anything after the number fails, so "1x" is no value.
    if (*end != '\0')
        return Fail(name, lineNumber, "bad value");
    if (const char* problem = CheckValue(*event.mpField, event.mfValue))
        return Fail(name, lineNumber, problem);
    // Applied after all checks, so a mistake in the part that an include cuts off still fails the
    // load.
    if (event.muFrame <= parse.muThrough)
        events.push_back(event);
    return true;
}

// Feeds the text to ParseLine line by line and stops at the first error. Empty text succeeds and
// adds nothing.
bool ParseText(const char* text, const char* name, const SParse& parse, std::vector<SEvent>& events)
{
    int lineNumber = 0;
    for (const char* cursor = text; *cursor;)
    {
        const char* end = std::strchr(cursor, '\n');
        // The last line may lack its newline. A carriage return before a newline stays in the
        // line, where sscanf skips it as white space.
        const size_t length = end ? size_t(end - cursor) : std::strlen(cursor);
        ++lineNumber;
        if (!ParseLine(std::string(cursor, length), name, lineNumber, parse, events))
            return false;
        cursor += length + (end ? 1 : 0);
    }
    return true;
}

// Writes one event into the remote's state. The live sample keeps its values until another event
// changes them, so a button pressed at frame 10 stays down until a line sets it to 0.
void ApplyRemote(int channel, const SFieldName& field, float value)
{
    SRemoteDevice& remote = Remote(channel);
    SRemoteSample& live = remote.mLive;
    switch (field.meField)
    {
        case kFieldButton:
            // muParam is the button's bit, so the other buttons keep their state.
            live.muButtons = value != 0.0f ? (live.muButtons | field.muParam) : (live.muButtons & ~field.muParam);
            break;
        case kFieldAccel:
            live.mfAccel[field.muParam] = value;
            break;
        case kFieldPointer:
            live.mfPointer[field.muParam] = value;
            break;
        case kFieldPointerValid:
            live.miPointerValid = int32_t(value);
            break;
        case kFieldDistance:
            live.mfDistance = value;
            break;
        case kFieldRoll:
            // The angle is in radians and is stored as its cosine and sine: a roll of 0 gives (1,
            // 0).
            live.mfHorizon[0] = float(std::cos(double(value)));
            live.mfHorizon[1] = float(std::sin(double(value)));
            break;
        case kFieldStick:
            live.mfStick[field.muParam] = value;
            break;
        case kFieldUnitAccel:
            live.mfUnitAccel[field.muParam] = value;
            break;
        case kFieldConnect:
            // SetRemoteConnected runs the connect callback and drops queued samples on every call,
            // so a line that repeats the current state must not reach it.
            if ((value != 0.0f) != remote.mbConnected)
                SetRemoteConnected(channel, value != 0.0f);
            break;
        case kFieldUnit:
            live.miDeviceType = value != 0.0f ? kDeviceStickUnit : kDevicePlainRemote;
            break;
        case kFieldError:
            remote.miError = int32_t(value);
            break;
        case kFieldBattery:
            remote.miBattery = int32_t(value);
            break;
        case kFieldSample:
            // The value plays no part. The live state is queued as it stands, with the lines of
            // this frame that came earlier in the script and without those that follow.
            AddRemoteSample(channel);
            break;
        default:
            break;
    }
}

void ApplyPad(int port, const SFieldName& field, float value)
{
    SPadDevice& pad = Pad(port);
    switch (field.meField)
    {
        case kFieldButton:
            // The cast returns the result to the 16-bit button field, because combining it with
            // muParam widens it to 32 bits.
            pad.mLive.muButtons = uint16_t(value != 0.0f ? (pad.mLive.muButtons | field.muParam)
                                                         : (pad.mLive.muButtons & ~field.muParam));
            break;
        case kFieldPadStick:
            (field.muParam == 0 ? pad.mLive.miStickX : pad.mLive.miStickY) = int8_t(value);
            break;
        case kFieldPadSubStick:
            (field.muParam == 0 ? pad.mLive.miSubStickX : pad.mLive.miSubStickY) = int8_t(value);
            break;
        case kFieldConnect:
            // Set directly, since the connect callback is for remotes only.
            pad.mbConnected = value != 0.0f;
            break;
        case kFieldError:
            pad.miError = int8_t(value);
            break;
        default:
            break;
    }
}

// Loads the text of the named script (includes are found beside the name),
// which is the file of that id when there is one.
bool LoadText(const char* text, const char* name, FileIds files, unsigned int flags)
{
    if (!text)
        return Fail(name ? name : "(script)", 0, "no text");
    const char* scriptName = name ? name : "(script)";
    // Everything is parsed into locals first, so a script that fails to load leaves the running
    // script, the backend and the devices as they were.
    std::vector<SEvent> events;
    std::vector<SMark> marks;
    std::vector<SRandomRestart> randomRestarts;
    uint32_t lastFrame = 0;
    SParse parse;
    parse.mpFiles = &files;
    parse.mpMarks = &marks;
    parse.mpRandomRestarts = &randomRestarts;
    parse.mbStrict = (flags & kScriptStrict) != 0;
    parse.mpLastFrame = &lastFrame;
    if (!ParseText(text, scriptName, parse, events))
        return false;
    // Stable, so inputs of the same frame keep the order of their lines, includes expanded in
    // place. That order counts: a press before "sample" is in the queued sample, one after it is
    // not.
    std::stable_sort(events.begin(), events.end(),
                     [](const SEvent& a, const SEvent& b) { return a.muFrame < b.muFrame; });
    std::stable_sort(marks.begin(), marks.end(), [](const SMark& a, const SMark& b) { return a.muFrame < b.muFrame; });
    std::stable_sort(randomRestarts.begin(), randomRestarts.end(),
                     [](const SRandomRestart& a, const SRandomRestart& b) { return a.muFrame < b.muFrame; });
    // Comes before the swaps and only once parsing has succeeded. It resets the devices and the
    // frame count, which is why an origin of 0 makes the next poll the script's frame 0.
    SelectBackend(kBackendScripted);
    sEvents.swap(events);
    sMarks.swap(marks);
    sRandomRestarts.swap(randomRestarts);
    suNext = 0;
    suOrigin = 0;
    // A held script is loaded with its devices reset but applies no input until
    // ScriptStartAtNextPoll.
    sbHeld = (flags & kScriptHeld) != 0;
    sName = scriptName;
    sbLoaded = true;
    sError.clear();
    return true;
}

} // namespace

bool LoadScriptText(const char* text, const char* name, unsigned int flags)
{
    // With no file behind the text the list of open files starts empty; includes are still
    // resolved against the name.
    return LoadText(text, name, {}, flags);
}

bool LoadScript(const char* path, unsigned int flags)
{
    if (!path)
        return Fail("(null)", 0, "no file name");
    std::string text;
    FileIds::value_type id;
    // The regular-file rule is off here, so the script itself can come through a pipe.
    if (const char* problem = ReadScriptFile(path, false, text, id))
        return Fail(path, 0, problem);
    // Passing the id on lets an include that leads back to this file be recognised.
    return LoadText(text.c_str(), path, {id}, flags);
}

const char* ScriptName()
{
    // The pointer belongs to sName, so it holds only until the next load or reset.
    return sbLoaded ? sName.c_str() : nullptr;
}

const char* LastScriptError()
{
    // Empty after a successful load; the pointer is good until the next message or load.
    return sError.c_str();
}

void ScriptStartAtNextPoll()
{
    // ScriptFrame is the number the next BeginPoll will pass on: after 40 polls, numbered 0 to 39,
    // it is 40, and that poll becomes the script's frame 0.
    suOrigin = ScriptFrame();
    sbHeld = false;
}

unsigned int ScriptMarkCount()
{
    return unsigned(sMarks.size());
}

// Marks come in frame order. The frame counts from the script's start, not from the first poll,
// and is left untouched when the index is out of range.
const char* ScriptMark(unsigned int index, uint32_t& frame)
{
    if (index >= sMarks.size())
        return nullptr;
    frame = sMarks[index].muFrame;
    return sMarks[index].mName.c_str();
}

unsigned int ScriptRandomRestartCount()
{
    return unsigned(sRandomRestarts.size());
}

// Only hands out the stored restart; reseeding is up to the caller. Both outputs are untouched
// when it returns false.
bool ScriptRandomRestart(unsigned int index, uint32_t& frame, uint32_t& seed)
{
    if (index >= sRandomRestarts.size())
        return false;
    frame = sRandomRestarts[index].muFrame;
    seed = sRandomRestarts[index].muSeed;
    return true;
}

void ScriptApplyFrame(uint32_t frame)
{
    // The second test also keeps the subtraction below from wrapping.
    if (sbHeld || frame < suOrigin)
        return;
    frame -= suOrigin;
    // Takes every event that is due, not just those of this exact frame. With origin 40, poll 42
    // is script frame 2 and applies whatever is left of frames 0 to 2, in order.
    for (; suNext < sEvents.size() && sEvents[suNext].muFrame <= frame; ++suNext)
    {
        const SEvent& event = sEvents[suNext];
        if (event.mbPad)
            ApplyPad(event.miIndex, *event.mpField, event.mfValue);
        else
            ApplyRemote(event.miIndex, *event.mpField, event.mfValue);
    }
}

// Runs when a backend other than the scripted one is selected. Afterwards ScriptName gives null
// and the mark and restart counts are 0.
void ScriptReset()
{
    sEvents.clear();
    sMarks.clear();
    sRandomRestarts.clear();
    suNext = 0;
    suOrigin = 0;
    sbHeld = false;
    sName.clear();
    sbLoaded = false;
}

} // namespace PlatformInput
} // namespace Qorv
