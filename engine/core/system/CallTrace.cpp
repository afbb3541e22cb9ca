/*
 * Appends steps to a fixed array while enabled and reads them back by index; an index past the
 * count yields null or kNoArg.
 */
#include "engine/core/system/CallTrace.h"

namespace Qorv {
namespace CallTrace {

namespace {

struct SEntry
{
    const char* mpStep;
    int maArgs[2];
};

bool gbEnabled = false;
unsigned int guCount = 0;
SEntry gaEntries[kCapacity];

} // namespace

void Enable(bool enable)
{
    gbEnabled = enable;
    // Disabling clears the record too, so read it before switching off.
    guCount = 0;
}

bool IsEnabled()
{
    return gbEnabled;
}

void Record(const char* step, int first, int second)
{
    // A full record keeps its first 256 steps and drops later ones.
    if (!gbEnabled || guCount >= kCapacity)
        return;
    gaEntries[guCount++] = SEntry{step, {first, second}};
}

unsigned int Count()
{
    return guCount;
}

const char* Step(unsigned int index)
{
    return index < guCount ? gaEntries[index].mpStep : nullptr;
}

int Arg(unsigned int index, unsigned int which)
{
    return index < guCount && which < 2 ? gaEntries[index].maArgs[which] : kNoArg;
}

} // namespace CallTrace
} // namespace Qorv
