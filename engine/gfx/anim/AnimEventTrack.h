#pragma once
// Least body of an animation event track: timed (value, name) events read
// from a level stream. Reference-counted like the animation it is attached to.
#include <cstddef>
#include <cstdint>

namespace Qorv {

class SerialData;

class AnimEventTrack
{
public:
    static constexpr uint32_t kVersion = 1;

    // A new, empty track with one reference; null when memory runs out.
    static AnimEventTrack* Create();

    // u32 version (kVersion), u32 count, per event f32 time, u32 value, u32 name
    // length and the name. True when the whole track was read.
    bool Read(SerialData& data);

    void AddRef() { ++miRefs; }
    void RemoveRef();

    uint32_t GetEventCount() const { return muCount; }
    float GetEventTime(uint32_t index) const { return mpEvents[index].mfTime; }
    uint32_t GetEventValue(uint32_t index) const { return mpEvents[index].muValue; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    struct SEvent
    {
        float mfTime;
        uint32_t muValue;
    };

    AnimEventTrack() = default;
    ~AnimEventTrack();
    AnimEventTrack(const AnimEventTrack&) = delete;
    AnimEventTrack& operator=(const AnimEventTrack&) = delete;

    int miRefs = 1;
    uint32_t muCount = 0;
    SEvent* mpEvents = nullptr;
};

} // namespace Qorv
