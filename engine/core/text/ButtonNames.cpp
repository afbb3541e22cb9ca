/*
 * Walks zero-terminated 16-bit text and swaps each button unit for the name the host input layer
 * gives it on the device last used. Measuring and writing both go through NameOf, so
 * ExpandedLength plus one for the terminator is the capacity Expand needs, provided the device
 * does not change in between. A null text counts as empty.
 */
#include "engine/core/text/ButtonNames.h"

#include "platform/PlatformInput.h"

namespace Qorv {
namespace ButtonNames {
namespace {

// The remote button behind each physical input index; 0 for the axes and sensors.
constexpr uint32_t kButtonBits[kLastButton - kFirstButton + 1] = {
    PlatformInput::kRemoteLeft,
    PlatformInput::kRemoteRight,
    PlatformInput::kRemoteDown,
    PlatformInput::kRemoteUp,
    PlatformInput::kRemote1,
    PlatformInput::kRemote2,
    PlatformInput::kRemoteA,
    PlatformInput::kRemoteB,
    PlatformInput::kRemoteMinus,
    PlatformInput::kRemoteHome,
    PlatformInput::kRemotePlus,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    PlatformInput::kUnitC,
    PlatformInput::kUnitZ,
};

} // namespace

bool HasButtons(const unsigned short* s)
{
    for (unsigned i = 0; s && s[i]; ++i)
        if (IsButton(s[i]))
            return true;
    return false;
}

const char* NameOf(unsigned short markup)
{
    // The range test must come first, as it keeps the table index in bounds: 0xF026 reads entry 6,
    // button A.
    const char* name = IsButton(markup) ? PlatformInput::HostButtonName(kButtonBits[markup - kFirstButton],
                                                                        PlatformInput::LastHostDevice())
                                        : nullptr;
    // Replacing null here lets callers walk the name without a test of their own.
    return name ? name : "?";
}

unsigned ExpandedLength(const unsigned short* s)
{
    unsigned n = 0;
    for (unsigned i = 0; s && s[i]; ++i)
    {
        if (!IsButton(s[i]))
        {
            ++n;
            continue;
        }
        for (const char* name = NameOf(s[i]); *name; ++name)
            ++n;
    }
    return n;
}

unsigned Expand(const unsigned short* s, unsigned short* out, unsigned capacity)
{
    unsigned n = 0;
    // One place is held back for the terminator, so a name can be cut short: capacity 4 takes
    // three letters of a longer name.
    for (unsigned i = 0; s && s[i] && n + 1 < capacity; ++i)
    {
        if (!IsButton(s[i]))
        {
            out[n++] = s[i];
            continue;
        }
        for (const char* name = NameOf(s[i]); *name && n + 1 < capacity; ++name)
            out[n++] = static_cast<unsigned char>(*name);
    }
    out[n] = 0;
    return n;
}

uint32_t Serial()
{
    return PlatformInput::HostDeviceSerial();
}

} // namespace ButtonNames
} // namespace Qorv
