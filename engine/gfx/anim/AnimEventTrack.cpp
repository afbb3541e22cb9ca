#include "engine/gfx/anim/AnimEventTrack.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token* TrackToken()
{
    static Memory::Token token(Memory::kScope, "AnimEventTrack", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

AnimEventTrack* AnimEventTrack::Create()
{
    return new AnimEventTrack();
}

AnimEventTrack::~AnimEventTrack()
{
    Memory::Free(mpEvents);
}

void* AnimEventTrack::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, TrackToken(), 16);
}

void AnimEventTrack::operator delete(void* block)
{
    Memory::Free(block);
}

void AnimEventTrack::RemoveRef()
{
    if (--miRefs <= 0)
        delete this;
}

bool AnimEventTrack::Read(SerialData& data)
{
    uint32_t version = 0, count = 0;
    if (!data.ReadU32(version) || version != kVersion || !data.ReadU32(count))
        return false;
    Memory::Free(mpEvents);
    mpEvents = nullptr;
    muCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        SEvent event;
        uint32_t nameLength = 0;
        if (!data.ReadF32(event.mfTime) || !data.ReadU32(event.muValue) || !data.ReadU32(nameLength))
            return false;
        // The names belong to the event-id store of the animation system; the
        // least body only consumes them.
        void* name = SerialText::ReadTerminated(data, nameLength, 1, TrackToken());
        if (!name)
            return false;
        Memory::Free(name);
        void* grown = Memory::Realloc(mpEvents, sizeof(SEvent) * (muCount + 1), TrackToken(), 4);
        if (!grown)
            return false;
        mpEvents = static_cast<SEvent*>(grown);
        mpEvents[muCount++] = event;
    }
    return true;
}

} // namespace Qorv
