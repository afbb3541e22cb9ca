#pragma once
// Where a movie's sound track goes. The player hands it the samples of every
// frame it decodes, so the sound keeps to the pictures: it pauses with them,
// and stops when the movie closes.
//
// VideoSoundVoices plays them through the mixer's voices, one per channel
// (the left one panned left, the right one right), each looping over a ring
// of big-endian PCM16 in the audio arena that Write fills ahead of the play
// position. The ring starts with a short lead of silence so that the pictures'
// pacing does not starve it; a writer that falls behind the voice anyway
// resumes at a fresh lead, and the whole ring past the written sound is kept
// silent, so a starved voice plays silence rather than old sound (unless no
// Write comes for longer than the ring lasts).
#include <cstdint>

namespace Qorv {

class VideoSoundOutput
{
public:
    virtual ~VideoSoundOutput() = default;
    // False when the sound cannot be played; the movie then plays silent.
    virtual bool Start(int rate, int channels, float volume) = 0;
    virtual void Write(const int16_t* interleaved, int frames) = 0;
    virtual void Pause(bool paused) = 0;
    virtual void Stop() = 0; // also what the destructor does
};

class VideoSoundVoices final : public VideoSoundOutput
{
public:
    static constexpr uint32_t kRingFrames = 32768; // per channel
    static constexpr uint32_t kMaxChannels = 2;

    VideoSoundVoices() = default;
    ~VideoSoundVoices() override { Stop(); }
    VideoSoundVoices(const VideoSoundVoices&) = delete;
    VideoSoundVoices& operator=(const VideoSoundVoices&) = delete;

    bool Start(int rate, int channels, float volume) override;
    void Write(const int16_t* interleaved, int frames) override;
    void Pause(bool paused) override;
    void Stop() override;

    bool IsPlaying() const { return miChannels > 0; }

private:
    uint32_t _playedSinceStart(); // advances muPlayed from the first voice's position; under the lock
    void _clear(uint64_t from, uint32_t frames);

    int miChannels = 0;
    uint32_t muLead = 0; // frames of silence kept ahead of the voice when the writer catches up
    void* mapVoices[kMaxChannels] = {};
    uint8_t* mpRing = nullptr;  // kMaxChannels rings of kRingFrames samples
    uint32_t muRingAddress = 0; // sample address of the first ring
    uint64_t muWritten = 0;     // frames written since the start, leads included
    uint64_t muPlayed = 0;      // frames the voice has passed
    uint64_t muCleared = 0;     // the ring is silent from muWritten up to here
    uint32_t muLastPosition = 0;
    bool mbPaused = false;
};

} // namespace Qorv
