#pragma once
// One scripted dialogue: an ordered list of lines, each shown as a subtitle
// ("speaker: text") and spoken by the sound or audio stream its line tag names.
// It may fade the screen around its start and end, suspends gameplay while it
// runs, and on its end sends "ConversationEnd" and calls its completion script.
// The conversation manager decides when it starts and when its lines advance.
//
// A level places conversations with their settings; their lines come from the
// ".cnv" file of the current language, which also creates bare conversations
// (all switches off) for names the level does not place.
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>
#include <memory>

class CAudioStream;
class CConversationStreamPreloader;
class CLocator;
class CSound;
class CSoundArchetype;
class CTextWindow;

namespace Qorv {
class Agent;
class SerialData;
} // namespace Qorv

struct SConversationLine
{
    char* mpSpeakerTag; // owned
    char* mpLineTag;    // owned; also the object name of the line's sound or stream
    float mfLineTime;   // seconds
};

class CConversation : public CNamedObject, public CLocatable
{
public:
    static constexpr unsigned int kScriptNameSize = 32;
    static constexpr unsigned int kSubtitleSize = 512; // characters with the terminator
    static constexpr unsigned int kCategoryCount = 5;

    CConversation();
    ~CConversation() override;

    QORV_PLACEABLE_CLASS(CConversation)

    // Reads one conversation body; every length is checked against bytesLeft (the
    // bytes of the file after the current position). False on damaged data.
    bool Read(Qorv::SerialData& data, uint32_t bytesLeft);
    void PostInit(); // recomputes the line times from the string tables
    void Trigger();
    void Preload();
    void Update();
    void SkipLine() { _advanceLine(); }
    void Abort() { mbAborted = true; }
    void Kill();
    void Pause();
    void Resume();

    unsigned int GetCurrentLine() const { return muCurrentLine + 1; } // 1-based
    float GetCurrentLineTime() const;
    unsigned int GetLineCount() const { return muLineCount; }
    const SConversationLine* GetLine(unsigned int index) const;
    bool HasSound() const;
    CSoundArchetype* GetLineSoundArch(unsigned int index) const;
    CAudioStream* GetLineStreamArch(unsigned int index) const;
    // Run when a line's stream starts: releases a cutscene held for the first
    // line and tells the preloader (owned by the caller).
    Qorv::Agent* MakeSoundStartAgent() const;

    void SetLineTimes(unsigned int count, const float* times);
    void SetLineAdvanceAgent(Qorv::Agent* agent); // owned; run at every advance after the first line
    void SetSubtitleWindow(CTextWindow* window) { mpSubtitleWindow = window; }
    void SetCompletionCallback(const char* name); // 31 characters kept; null clears
    void ClearConversationCallbacks();
    void SetAdvanceType(int type); // Timed becomes Sound when the first line has sound
    void SetQueueType(int type) { miQueueType = type; }
    void SetDucking(bool on, float ratio);
    void SetSkipping(bool conversation, bool line);
    void SetSuspend(bool suspend) { mbSuspendGameplay = suspend; }
    void HideTextWindow();
    void AttachTo(CLocatable* target);
    void SetLocation(const Qorv::Vector3& position);

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat&) override {}

    int GetAdvanceType() const { return miAdvanceType; }
    int GetQueueType() const { return miQueueType; }
    bool IsStarted() const { return mbStarted; }
    bool IsPaused() const { return mbPaused; }
    bool IsTriggered() const { return mbTriggered; }
    bool IsSingleUse() const { return mbSingleUse; }
    bool IsPreload() const { return mbPreload; }
    void SetPreload(bool preload) { mbPreload = preload; }
    bool IsPlacedByLevel() const { return mbPlacedByLevel; }
    bool AllowsLineSkip() const { return mbLineSkip; }
    bool AllowsConvSkip() const { return mbConvSkip; }
    bool IsDucking() const { return mbDuckSounds; }
    bool IsSuspending() const { return mbSuspendGameplay; }
    float GetDuckRatio(unsigned int category) const;
    CTextWindow* GetSubtitleWindow() const { return mpSubtitleWindow; }
    CSound* GetCurrentSound() const { return mpSound; }
    CAudioStream* GetCurrentStream() const { return mpStream; }
    CConversationStreamPreloader* GetPreloader() const { return mpPreloader.get(); }
    uint64_t GetEndEventId() const { return MakeEventID(sConversationEndEvent); }

    // Continues a fade step that waits on simulated time; false when none waits.
    bool UpdateFadeWait();
    // The steps after each fade (run by the fade agents).
    void _onStartFadeOutDone();
    void _onStartFadeInDone();
    void _onEndFadeOutDone();

    static void InitPropertyList();
    // The computed time of a line: 0.06 s per character of its text.
    static float ComputeLineTime(const char* lineTag);

    static EventDefinition sConversationEndEvent;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    virtual void _startingScriptCallback();

private:
    enum EFadeWait : uint8_t
    {
        kFadeWaitNone,
        kFadeWaitStart,
        kFadeWaitEnd,
    };

    bool _readLines(Qorv::SerialData& data, uint32_t bytesLeft);
    void _freeLines();
    void _updateWindow();
    void _playLineStream(unsigned int line);
    void _advanceLine();
    void _endEffects();
    void _fadeBackIn(bool starting);
    void _startFadeWait(EFadeWait wait);
    void _stopCurrentAudio();

    CTextWindow* mpSubtitleWindow = nullptr;
    CTextWindow* mpCommandWindow = nullptr;
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    SConversationLine* mpLines = nullptr;
    unsigned int muLineCount = 0;
    unsigned int muCurrentLine = 0;
    std::unique_ptr<Qorv::Agent> mpLineAdvanceAgent;
    CSound* mpSound = nullptr;
    CAudioStream* mpStream = nullptr;
    std::unique_ptr<CConversationStreamPreloader> mpPreloader;
    std::unique_ptr<CLocator> mpLocator;

    char macSubtitleWindow[kScriptNameSize] = {};
    char macCommandWindow[kScriptNameSize] = {};
    char macStartingScript[kScriptNameSize] = {};
    char macCompletionScript[kScriptNameSize] = {};
    int miAdvanceType = -1;
    int miQueueType = -1;
    float mafDuckRatio[kCategoryCount] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    float mfFadeInDuration = 0.0f;
    float mfFadeOutDuration = 0.0f;
    float mfTimeToStayFaded = 0.0f;
    Qorv::Color mFadeColor{0, 0, 0, 255};

    uint32_t muFadeWaitStart = 0;
    uint32_t muFadeWaitDuration = 0;
    EFadeWait meFadeWait = kFadeWaitNone;

    bool mbDuckSounds = false;
    bool mbConvSkip = false;
    bool mbLineSkip = false;
    bool mbSuspendGameplay = false;
    bool mbSingleUse = false;
    bool mbFadeOnStart = false;
    bool mbFadeOnEnd = false;
    bool mbShowTextBox = false;
    bool mbLinesLoaded = false;
    bool mbPlacedByLevel = false;
    bool mbTriggered = false;
    bool mbAborted = false;
    bool mbStarted = false;
    bool mbPaused = false;
    bool mbPreload = false;
    bool mbSuspendedGameplay = false;
    bool mbPreloadTriggered = false; // the preload run has triggered its start
};
