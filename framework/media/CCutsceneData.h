#pragma once
// The data of one cutscene: its name, the track whose keyframes are the skip
// points, a table of texts and the timed events that call scripts. Read from a
// "CUTSCENEDATA" asset (engine/core/asset/CutsceneDataFormat.h). Owns every
// text and array.
#include "engine/core/asset/CutsceneDataFormat.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {
class SerialData;
}

class CCutsceneData
{
public:
    struct SEvent
    {
        uint32_t muString; // index into the texts
        uint32_t muNumber;
        float mfTime; // seconds; events are sorted by time
    };

    CCutsceneData() = default;
    ~CCutsceneData();
    CCutsceneData(const CCutsceneData&) = delete;
    CCutsceneData& operator=(const CCutsceneData&) = delete;

    static void* operator new(size_t size) noexcept; // null when memory runs out
    static void operator delete(void* block);

    // Reads exactly the payload's fields. False when the data ends early, an
    // event names a text that does not exist, or memory runs out.
    bool Read(Qorv::SerialData& data);

    const char* GetName() const { return mpName ? mpName : ""; }
    uint32_t GetKeyframeTrack() const { return muKeyframeTrack; }
    uint32_t GetStringCount() const { return muStringCount; }
    const char* GetString(uint32_t index) const { return mppStrings[index]; }
    uint32_t GetEventCount() const { return muEventCount; }
    const SEvent& GetEvent(uint32_t index) const { return mpEvents[index]; }

private:
    bool _readStrings(Qorv::SerialData& data);
    bool _readEvents(Qorv::SerialData& data);

    char* mpName = nullptr;
    uint32_t muKeyframeTrack = Qorv::kCutsceneDataDefaultKeyframeTrack;
    uint32_t muStringCount = 0;
    char** mppStrings = nullptr;
    uint32_t muEventCount = 0;
    SEvent* mpEvents = nullptr;
};
