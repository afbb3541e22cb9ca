#pragma once
// Music that follows the game's mood: four recordings of one piece, calm to
// intense, played as one stream. CAudioMultipleStream moves to a neighbouring
// recording at a marker of the recording playing (its marker table names where
// to continue in the neighbour), one step at a time and at most one a second.
// CMoodControlledMusic reads the mood level each stream update and tells the
// current multiple stream which recording to aim for.
#include "framework/sound/CAudioStream.h"

class AudioMarkerHandler;

class CAudioMultipleStream : public CAudioStream
{
public:
    static constexpr unsigned int kRecordings = 4;
    enum : uint8_t
    {
        kSwitchIssued = 0x80,
        kSwitchRetry = 0x40, // the engine refused the last request
    };

    QORV_PLACEABLE_CLASS(CAudioMultipleStream)
    QORV_CLASS_PROPERTY_LIST(CAudioMultipleStream)

    Qorv::Sound::StreamFileInfo* GetStreamFileInfo() override { return &maFileInfo[muCurrentIndex]; }
    void Update(float dt); // from CMoodControlledMusic only
    static void EventHook(Qorv::Sound::Event* event, Qorv::Sound::EEventStatus status, void* user);

    void SetTargetIndex(int16_t index) { miTargetIndex = index; }
    uint16_t GetCurrentIndex() const { return muCurrentIndex; }
    uint16_t GetCurrentMarker() const { return muCurrentMarker; }
    int16_t GetTargetIndex() const { return miTargetIndex; }
    int16_t GetPendingIndex() const { return miPendingIndex; }
    uint16_t GetPendingMarker() const { return muPendingMarker; }
    uint32_t GetSwitchPosition() const { return muSwitchPosition; }
    uint16_t GetRecordingCount() const { return muRecordingCount; }
    uint8_t GetSwitchFlags() const { return muSwitchFlags; }

    Qorv::Sound::StreamFileInfo maFileInfo[kRecordings];
    AudioMarkerHandler* mapMarkers[kRecordings] = {}; // may be null

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;

private:
    void _requestSwitch();

    float mfCooldown = 0.0f;
    uint32_t muSwitchPosition = 0;
    uint16_t muCurrentIndex = 0;
    uint16_t muCurrentMarker = 0;
    int16_t miTargetIndex = 0;
    int16_t miPendingIndex = -1;
    uint16_t muPendingMarker = 0xFFFF;
    uint16_t muRecordingCount = 0;
    uint8_t muSwitchFlags = 0;
};

class CMoodControlledMusic : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CMoodControlledMusic)

    CMoodControlledMusic();
    ~CMoodControlledMusic() override;

    static CMoodControlledMusic* spInstance;

    void Update(float dt); // from the stream scheduler
    // Plays another multiple stream in place of the current one (the script
    // function "change_mood_controlled_music_audio_stream").
    void ChangeAudioStream(CAudioMultipleStream* stream);
    void ResetAudioStream() { ChangeAudioStream(mpDefaultStream); }

    CAudioMultipleStream* GetCurrentStream() const { return mpCurrentStream; }
    CAudioMultipleStream* GetDefaultStream() const { return mpDefaultStream; }
    // Sets both, as linking does (tests and code-made music).
    void SetDefaultStream(CAudioMultipleStream* stream) { mpDefaultStream = mpCurrentStream = stream; }

protected:
    void _onEnable() override;
    void _onDisable() override;
    // Fails without an attached multiple stream: there would be nothing to play.
    uint32_t _onLink() override;

private:
    CAudioMultipleStream* mpDefaultStream = nullptr;
    CAudioMultipleStream* mpCurrentStream = nullptr;
    int32_t miLastMoodLevel = -1;
};
