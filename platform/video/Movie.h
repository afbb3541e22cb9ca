#pragma once
// The video kit: opens a movie from a byte source, reports its size, frame
// rate and frame count, decodes frames one after another into RGBA pixels and
// jumps back to a frame. Movies are the data tools' format (a Matroska file
// with one video track and optionally a sound track); whatever else FFmpeg can
// demux and decode plays too. The first sound track that decodes is decoded as
// its packets come, in step with the pictures, into 16-bit samples of at most
// two channels that the caller takes with TakeSound.
//
// One thread at a time per movie. Frame indices are 0-based here.
#include <cstdint>
#include <memory>

namespace Qorv {
namespace VideoKit {

// Where a movie is read from; owned by the caller, outlives the movie.
class Source
{
public:
    virtual ~Source() = default;
    // Up to count bytes at offset: bytes read, 0 at the end, -1 on failure.
    virtual long Read(void* destination, uint32_t count, uint64_t offset) = 0;
    virtual uint64_t GetSize() const = 0;
};

struct MovieInfo
{
    uint16_t muWidth = 0;
    uint16_t muHeight = 0;
    int miRateNum = 0; // frames per second = num / den
    int miRateDen = 1;
    int miFrameCount = 0;
    int miSoundTracks = 0;
    int miSoundRate = 0;     // of the track played; 0 when none plays
    int miSoundChannels = 0; // 1 or 2 (more are cut to the first two)
};

// kFrameReadError: the source failed to deliver bytes (the disc may come
// back); kFrameError: the data does not decode.
enum EFrameResult
{
    kFrameDecoded,
    kFrameEnd,
    kFrameError,
    kFrameReadError
};

class Movie
{
public:
    static constexpr uint16_t kMaxSide = 2048;

    // Null when the source is not a movie the kit can play (no video track,
    // a size of 0 or above kMaxSide, no usable frame rate, no frames).
    static Movie* Open(Source* source);
    void Close(); // frees the movie

    const MovieInfo& GetInfo() const;
    // Decodes the next frame into rgba (width x height x 4 bytes, rows from
    // the top). kFrameEnd past the last frame; after a failure the movie
    // only reports that failure.
    EFrameResult DecodeNext(uint8_t* rgba);
    // The next DecodeNext gives frame index; false when it cannot get there.
    bool Seek(int index);
    // Up to maxFrames sound frames decoded so far, interleaved, oldest first;
    // returns how many were taken.
    int TakeSound(int16_t* out, int maxFrames);

private:
    Movie();
    ~Movie();
    struct Impl;
    std::unique_ptr<Impl> mpImpl;
};

} // namespace VideoKit
} // namespace Qorv
