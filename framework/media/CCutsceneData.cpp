/*
 * Loads one cutscene's data from a serial stream in a fixed order: name, keyframe track, texts,
 * events. Both arrays grow entry by entry, and a count rises only once its entry is stored. After
 * a failure the count is therefore the index of the entry that broke, and the destructor frees
 * exactly what was read.
 */
#include "framework/media/CCutsceneData.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>

namespace {

// The payload is little-endian whatever the stream's order: read the bytes
// and put each field together here.
bool ReadLittleU32(Qorv::SerialData& data, uint32_t& value)
{
    uint8_t bytes[4];
    if (!data.ReadBytes(bytes, 4))
        return false;
    // The first byte is the lowest: hex 10 27 00 00 gives 0x2710, which is 10000. The top byte is
    // cast first because shifting it as an int could reach the sign bit.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

char* ReadLittleText(Qorv::SerialData& data)
{
    uint32_t length = 0;
    if (!ReadLittleU32(data, length))
        return nullptr;
    return static_cast<char*>(Qorv::SerialText::ReadTerminated(data, length, 1, &Qorv::Memory::DefaultToken));
}

} // namespace

// Being noexcept, a null from here makes the new-expression yield null without running the
// constructor.
void* CCutsceneData::operator new(size_t size) noexcept
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, 8);
}

void CCutsceneData::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

CCutsceneData::~CCutsceneData()
{
    Qorv::Memory::Free(mpName);
    for (uint32_t i = 0; i < muStringCount; ++i)
        Qorv::Memory::Free(mppStrings[i]);
    Qorv::Memory::Free(mppStrings);
    Qorv::Memory::Free(mpEvents);
}

bool CCutsceneData::Read(Qorv::SerialData& data)
{
    mpName = ReadLittleText(data);
    if (!mpName || !ReadLittleU32(data, muKeyframeTrack))
    {
        Qorv::Log::Error("CCutsceneData", "cutscene data cut short in its name or keyframe track");
        return false;
    }
    // The texts must be read first, because each event's text index is checked against their final
    // count.
    if (!_readStrings(data))
    {
        Qorv::Log::Error("CCutsceneData", "\"%s\": string %u is cut short or finds no memory", mpName, muStringCount);
        return false;
    }
    if (!_readEvents(data))
    {
        Qorv::Log::Error("CCutsceneData",
                         "\"%s\": event %u is cut short, finds no memory or names a string beyond the %u", mpName,
                         muEventCount, muStringCount);
        return false;
    }
    return true;
}

bool CCutsceneData::_readStrings(Qorv::SerialData& data)
{
    uint32_t count = 0;
    if (!ReadLittleU32(data, count))
        return false;
    // Grown one text at a time, so a damaged count costs no more than the data.
    for (uint32_t i = 0; i < count; ++i)
    {
        char* text = ReadLittleText(data);
        void* grown = nullptr;
        if (text)
            grown = Qorv::Memory::Realloc(mppStrings, sizeof(char*) * (i + 1), &Qorv::Memory::DefaultToken, 8);
        if (!grown)
        {
            Qorv::Memory::Free(text);
            return false;
        }
        // Stored at once, as Realloc may have moved the array and the old pointer is then dead.
        mppStrings = static_cast<char**>(grown);
        mppStrings[muStringCount++] = text;
    }
    return true;
}

bool CCutsceneData::_readEvents(Qorv::SerialData& data)
{
    uint32_t count = 0;
    if (!ReadLittleU32(data, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        SEvent event;
        uint32_t timeBits = 0;
        if (!ReadLittleU32(data, event.muString) || !ReadLittleU32(data, event.muNumber) ||
            !ReadLittleU32(data, timeBits) || event.muString >= muStringCount)
            return false;
        // The four bytes are a float's bits, not a number to convert: 0x3F800000 becomes 1.0.
        std::memcpy(&event.mfTime, &timeBits, sizeof timeBits);
        void* grown = Qorv::Memory::Realloc(mpEvents, sizeof(SEvent) * (i + 1), &Qorv::Memory::DefaultToken, 8);
        if (!grown)
            return false;
        mpEvents = static_cast<SEvent*>(grown);
        // Events keep the payload's order, which the cutscene's event walk relies on.
        mpEvents[muEventCount++] = event;
    }
    return true;
}
