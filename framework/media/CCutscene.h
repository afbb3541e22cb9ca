#pragma once
// A placed cutscene: plays an animation of scene transforms (cameras and
// actors follow its tracks) over a set playing time, tells the game mode that
// a cutscene runs (and may suspend gameplay), and calls script functions at
// its start, at its end and at the timed events of its cutscene data:
//   "OnCutscene__<name>__Init", "OnCutscene__<name>__End",
//   "OnCutscene__<name>__<event string>__<event number>".
// An event fires once, in the tick whose time span (previous, now] holds its
// time; the first tick after Play also fires events at the start time.
// At most one cutscene plays at a time. Main thread only.
#include <cstdint>
#include <memory>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class AnimPose;
class Animation;
struct Quat;
struct Vector3;
} // namespace Qorv

class CCutsceneData;

class CCutscene : public CNamedObject, public CUpdateObject
{
public:
    enum : uint32_t
    {
        kFlagSuspendGameplay = 0x1,
        kFlagSkippable = 0x2,
        kFlagEnded = 0x4,
    };

    CCutscene();
    QORV_PLACEABLE_CLASS(CCutscene)
    ~CCutscene() override;

    void Play(bool suspendGameplay);
    // Nothing when this cutscene is not the one playing.
    void EndCutscene(bool runEndScript);
    void SkipToNextKeyframe();
    bool CutsceneHasEnded() const { return (muFlags & kFlagEnded) != 0; }
    bool IsSkippable() const { return (muFlags & kFlagSkippable) != 0; }
    // World position and rotation of a track of the current pose; out is left
    // as it is for a track the pose does not have.
    void GetBonePos(unsigned int index, Qorv::Vector3& out) const;
    void GetBoneRot(unsigned int index, Qorv::Quat& out) const;

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // Held by a conversation waiting for its first line's audio.
    void SetHeld(bool held) { mbHeld = held; }
    bool IsHeld() const { return mbHeld; }
    float GetTime() const { return mfTime; }
    float GetRate() const { return mfRate; }
    uint32_t GetFlags() const { return muFlags; }

    // Ends the active cutscene, if any, with its end script (level flush).
    static void Flush();
    static CCutscene* GetActiveCutscene() { return spActiveCutscene; }

    // The properties of the cutscene being loaded, taken over by its post-stuff step.
    static bool sbSkippable;              // "Skippable"
    static Qorv::Animation* spAnimation;  // "Animation"
    static CCutsceneData* spKeyframeData; // "Keyframe Data"
    static float sfDuration;              // "Duration"
    QORV_CLASS_PROPERTY_LIST(CCutscene)

    Qorv::Animation* mpAnimation = nullptr;  // an asset
    CCutsceneData* mpKeyframeData = nullptr; // an asset
    float mfRate = 1.0f;                     // the "Duration" until initialised, then the playback rate

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;

private:
    void _fireEvents();
    void _callScript(const char* format, const char* event = nullptr, uint32_t number = 0);

    std::unique_ptr<Qorv::AnimPose> mpPose;
    float mfTime = 0.0f;
    float mfPreviousTime = 0.0f;
    uint32_t muFlags = kFlagSuspendGameplay;
    bool mbHeld = false;
    bool mbFireAtStart = false; // the next tick also fires events at its start time

    static CCutscene* spActiveCutscene;
};
