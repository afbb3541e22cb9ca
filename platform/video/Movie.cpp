/*
 * Plays a movie out of a Source through FFmpeg. Two callbacks feed the demuxer from the source;
 * pictures are decoded, scaled to the size in MovieInfo and copied out as RGBA, while one sound
 * track is decoded beside them into a queue of samples. Open reads the source through once with a
 * second demuxer to count the frames. After that DecodeNext drives the work: it asks the decoder
 * for a picture, feeds packets until one comes, then reads on for the sound up to the next picture
 * packet. Seek empties decoders and queue and sets time marks before which output is dropped. The
 * first failure sticks.
 */
#include "platform/video/Movie.h"
#include "platform/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace Qorv {
namespace VideoKit {

// Named rather than anonymous: Movie::Impl holds one.
namespace MovieDetail {

// Byte position of one demuxer in its source.
struct SReader
{
    // Not owned. Two readers can share one source because each keeps its own position and passes
    // it to Read.
    Source* mpSource = nullptr;
    uint64_t muPos = 0;
    // FFmpeg passes on no more than an error code, so the callback notes here that the source was
    // to blame; Fail turns it into kFrameReadError.
    bool mbSourceFailed = false;
};

} // namespace MovieDetail

using MovieDetail::SReader;

namespace {

// Starting size only: FFmpeg may replace the buffer with one of another size, so it is freed
// through io->buffer and not through the first pointer.
constexpr int kIoBufferSize = 32 * 1024;
// Decoded sound not yet taken is kept for this long; what a caller that never
// takes it would pile up beyond is dropped.
constexpr int kMaxPendingSeconds = 4;

// One sample of a decoded sound frame as 16 bits.
int16_t soundSample(const AVFrame* f, int channel, int index)
{
    const AVSampleFormat format = static_cast<AVSampleFormat>(f->format);
    // Planar sound has one plane per channel; packed sound interleaves the channels in plane 0. In
    // packed stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = f->ch_layout.nb_channels;
    const uint8_t* base = planar ? f->data[channel] : f->data[0];
    const int at = planar ? index : index * channels + channel;
    // The packed equivalent lets one case serve both layouts of a sample type.
    switch (av_get_packed_sample_fmt(format))
    {
        case AV_SAMPLE_FMT_U8:
            // Unsigned 8-bit sound rests at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            return static_cast<int16_t>((base[at] - 128) << 8);
        case AV_SAMPLE_FMT_S16:
            return reinterpret_cast<const int16_t*>(base)[at];
        case AV_SAMPLE_FMT_S32:
            return static_cast<int16_t>(reinterpret_cast<const int32_t*>(base)[at] >> 16);
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
        {
            // The switch folded planar into packed for its own choice; format still holds the
            // original value, so both forms of float are tested.
            const double v = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP
                                 ? reinterpret_cast<const float*>(base)[at]
                                 : reinterpret_cast<const double*>(base)[at];
            // Decoded floats can exceed 1.0; clamped first, 1.5 becomes 32767 instead of wrapping
            // round to a negative sample.
            return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
        // Any other sample type gives silence.
        default:
            return 0;
    }
}

// FFmpeg's read callback. A short read is fine: the position moves by the bytes delivered, and the
// next call goes on from there.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
    SReader* reader = static_cast<SReader*>(opaque);
    const long got = reader->mpSource->Read(buffer, static_cast<uint32_t>(size), reader->muPos);
    if (got < 0)
    {
        reader->mbSourceFailed = true;
        return AVERROR(EIO);
    }
    // FFmpeg wants the end of the data as AVERROR_EOF, where Source reports it as 0.
    if (got == 0)
        return AVERROR_EOF;
    reader->muPos += static_cast<uint64_t>(got);
    return static_cast<int>(got);
}

// FFmpeg's seek callback. It moves the reader's position and touches no data, so the source sees
// the new offset at the next Read.
int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    SReader* reader = static_cast<SReader*>(opaque);
    const int64_t size = static_cast<int64_t>(reader->mpSource->GetSize());
    // A question for the size, not a move: the position must stay as it is.
    if (whence & AVSEEK_SIZE)
        return size;
    // A hint that may be combined with whence; left in, it would make the comparisons below miss
    // SEEK_SET and SEEK_CUR.
    whence &= ~AVSEEK_FORCE;
    // What is neither SEEK_SET nor SEEK_CUR counts from the end: with 1000 bytes, offset -100
    // gives 900.
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(reader->muPos) : size;
    const int64_t pos = base + offset;
    // The position just past the last byte is allowed; a refused seek leaves muPos unchanged.
    if (pos < 0 || pos > size)
        return AVERROR(EINVAL);
    reader->muPos = static_cast<uint64_t>(pos);
    return pos;
}

// Closes what openFormat built and leaves the pointer null. The I/O context is fetched first
// because closing frees the format that points to it, while custom I/O stays the caller's to free,
// buffer before context.
void closeFormat(AVFormatContext*& format)
{
    if (!format)
        return;
    AVIOContext* io = format->pb;
    avformat_close_input(&format);
    if (io)
        av_freep(&io->buffer);
    avio_context_free(&io);
}

// A demuxer over the source, with its stream information read; null on failure.
AVFormatContext* openFormat(SReader& reader)
{
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    // The context keeps the address of reader, which must therefore stay in place until
    // closeFormat. No write callback: the stream is read-only.
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, &reader, readPacket, nullptr, seekSource) : nullptr;
    AVFormatContext* format = io ? avformat_alloc_context() : nullptr;
    // One exit for three failed allocations. Once the I/O context exists the buffer is reached
    // through it; before that, the buffer (perhaps null) is freed directly.
    if (!format)
    {
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        return nullptr;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Without a name or a format given, FFmpeg recognises the container from its bytes.
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0)
    {
        // avformat_open_input freed the context but not the custom I/O.
        av_freep(&io->buffer);
        avio_context_free(&io);
        return nullptr;
    }
    if (avformat_find_stream_info(format, nullptr) < 0)
    {
        closeFormat(format);
        return nullptr;
    }
    return format;
}

// Counts the packets of the video stream (one per frame in the formats the
// kit plays) and the first time stamp.
int countFrames(Source* source, int streamIndex, int64_t& firstPts)
{
    // A reader and demuxer of its own, so that the count leaves the movie's read position alone.
    SReader reader{source, 0};
    AVFormatContext* format = openFormat(reader);
    AVPacket* packet = av_packet_alloc();
    int count = 0;
    firstPts = AV_NOPTS_VALUE;
    while (format && packet && av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == streamIndex)
        {
            // Packets without a presentation time fall back on their decoding time.
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // Packets come in decoding order, so the lowest stamp is sought, not the first met:
            // 40, 0, 80 gives 0.
            if (pts != AV_NOPTS_VALUE && (firstPts == AV_NOPTS_VALUE || pts < firstPts))
                firstPts = pts;
            ++count;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    closeFormat(format);
    return count;
}

} // namespace

// Owns the FFmpeg objects of one movie. The demuxer holds the address of mReader, so an Impl must
// stay where it was created.
struct Movie::Impl
{
    SReader mReader;
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpCodec = nullptr;
    AVPacket* mpPacket = nullptr;
    AVFrame* mpFrame = nullptr;
    SwsContext* mpScale = nullptr;
    // The converter writes whole vector blocks, past the end of a row: it gets
    // a padded picture of its own, copied out row by row.
    uint8_t* mpConverted = nullptr;
    int miConvertedStride = 0;
    int miStream = -1;
    MovieInfo mInfo;
    // Time of frame 0 in ticks of the video stream's time base; Seek counts from here, since a
    // stream need not start at 0.
    int64_t miFirstPts = 0;
    double mfFrameTicks = 1.0;             // stream time-base ticks per frame
    int64_t miSkipBefore = AV_NOPTS_VALUE; // frames before this time stamp are dropped after a seek
    // Set once the decoders have been told that no more input comes; Seek clears it.
    bool mbDemuxEnded = false;
    // Once set it stays set: DecodeNext then repeats meFailure, and Seek refuses.
    bool mbFailed = false;
    EFrameResult meFailure = kFrameError;

    // The sound track played: its decoder and the samples not yet taken.
    int miSoundStream = -1;
    AVCodecContext* mpSoundCodec = nullptr;
    AVFrame* mpSoundFrame = nullptr;
    std::vector<int16_t> mSound;
    size_t muSoundTaken = 0;                    // samples of mSound already taken
    int64_t miSoundSkipBefore = AV_NOPTS_VALUE; // sound before this time stamp is dropped after a seek

    // A packet read ahead past the sound of the picture just decoded, with
    // what av_read_frame returned for it; FeedPacket takes it first.
    AVPacket* mpHeld = nullptr;
    // Whether miHeldResult is waiting. When that is negative, mpHeld carries no packet, just the
    // end or the error to be handled later.
    bool mbHeld = false;
    int miHeldResult = 0;

    // Also runs on a half-built Impl when Setup fails, which works because these free functions
    // accept null.
    ~Impl()
    {
        av_packet_free(&mpHeld);
        av_frame_free(&mpSoundFrame);
        avcodec_free_context(&mpSoundCodec);
        sws_freeContext(mpScale);
        av_free(mpConverted);
        av_frame_free(&mpFrame);
        av_packet_free(&mpPacket);
        avcodec_free_context(&mpCodec);
        closeFormat(mpFormat);
    }

    bool Setup();
    bool OpenDecoder();
    // Logs and records the first failure; later calls return the same result, whatever they
    // report.
    EFrameResult Fail(const char* what)
    {
        if (!mbFailed)
        {
            meFailure = mReader.mbSourceFailed ? kFrameReadError : kFrameError;
            Log::Error("VideoKit", "%s%s", what, mReader.mbSourceFailed ? " (the source failed)" : "");
        }
        mbFailed = true;
        return meFailure;
    }
    EFrameResult Convert(uint8_t* rgba);
    EFrameResult FeedPacket();
    void OpenSound();
    void DecodeSound(const AVPacket* packet); // null drains the decoder
    void KeepSound(const AVFrame* f);
    void ReadSoundAhead();
};

// The order matters: the picture size must be in mInfo before OpenDecoder sizes its buffer, and
// the optional sound comes last, when the pictures are known to play.
bool Movie::Impl::Setup()
{
    mpFormat = openFormat(mReader);
    if (!mpFormat)
        return false;
    miStream = av_find_best_stream(mpFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (miStream < 0)
        return false;
    // Counts the sound tracks present, whether or not one of them decodes.
    for (unsigned i = 0; i < mpFormat->nb_streams; ++i)
        if (mpFormat->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++mInfo.miSoundTracks;
    const AVStream* stream = mpFormat->streams[miStream];
    const AVCodecParameters* par = stream->codecpar;
    // The average rate is preferred; r_frame_rate steps in when the container gives no average.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double fps = rate.den > 0 ? av_q2d(rate) : 0.0;
    // Written as !(fps >= 1.0) so that a NaN is refused too. The time base is checked here because
    // the tick length below divides by it.
    if (par->width < 1 || par->height < 1 || par->width > kMaxSide || par->height > kMaxSide || !(fps >= 1.0) ||
        fps > 240.0 || stream->time_base.num < 1 || stream->time_base.den < 1)
        return false;
    mInfo.muWidth = static_cast<uint16_t>(par->width);
    mInfo.muHeight = static_cast<uint16_t>(par->height);
    mInfo.miRateNum = rate.num;
    mInfo.miRateDen = rate.den;
    // At 25 frames per second and a time base of 1/1000 this is 1 / (25 * 0.001) = 40 ticks. It
    // stays a fraction so that rates such as 30000/1001 do not drift over many frames.
    mfFrameTicks = 1.0 / (fps * av_q2d(stream->time_base));
    mInfo.miFrameCount = countFrames(mReader.mpSource, miStream, miFirstPts);
    if (miFirstPts == AV_NOPTS_VALUE)
        miFirstPts = 0;
    if (mInfo.miFrameCount <= 0 || !OpenDecoder())
        return false;
    OpenSound();
    return true;
}

// A sound track that does not decode leaves the movie silent, not unplayable.
void Movie::Impl::OpenSound()
{
    // Naming the video stream makes FFmpeg prefer a sound track that belongs with it.
    const int index = av_find_best_stream(mpFormat, AVMEDIA_TYPE_AUDIO, -1, miStream, nullptr, 0);
    if (index < 0)
        return;
    const AVCodecParameters* par = mpFormat->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    // A missing decoder or context leaves the frame null as well, so the test below covers all
    // three.
    mpSoundFrame = c ? av_frame_alloc() : nullptr;
    if (!mpSoundFrame || avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, codec, nullptr) < 0 ||
        c->sample_rate < 1000 || c->sample_rate > 192000 || c->ch_layout.nb_channels < 1)
    {
        Log::Warning("VideoKit", "the movie's sound track does not decode: the movie plays silent");
        avcodec_free_context(&c);
        av_frame_free(&mpSoundFrame);
        return;
    }
    // Allocated just for movies with sound; the code that uses it first checks mpSoundCodec.
    mpHeld = av_packet_alloc();
    if (!mpHeld)
    {
        avcodec_free_context(&c);
        av_frame_free(&mpSoundFrame);
        return;
    }
    // Set last: a non-null mpSoundCodec tells the other methods that the frame, the held packet,
    // the stream index and the rate are ready.
    mpSoundCodec = c;
    miSoundStream = index;
    mInfo.miSoundRate = c->sample_rate;
    mInfo.miSoundChannels = std::min(c->ch_layout.nb_channels, 2);
}

void Movie::Impl::DecodeSound(const AVPacket* packet)
{
    if (!mpSoundCodec || avcodec_send_packet(mpSoundCodec, packet) < 0)
        return; // a bad sound packet costs only its sound
    // One packet may give several frames or none. Emptying the decoder here keeps it ready to
    // accept the next packet.
    while (avcodec_receive_frame(mpSoundCodec, mpSoundFrame) == 0)
    {
        KeepSound(mpSoundFrame);
        av_frame_unref(mpSoundFrame);
    }
}

// A picture's sound may follow it in the file: it is decoded with the picture,
// up to the next packet of the pictures, which is kept for FeedPacket.
void Movie::Impl::ReadSoundAhead()
{
    // Stops at once without sound, with a result still held, or after the end of input.
    while (mpSoundCodec && !mbHeld && !mbDemuxEnded)
    {
        const int read = av_read_frame(mpFormat, mpHeld);
        if (read >= 0 && mpHeld->stream_index != miStream)
        {
            if (mpHeld->stream_index == miSoundStream)
                DecodeSound(mpHeld);
            av_packet_unref(mpHeld);
            continue;
        }
        // Reached by a picture packet, the end or an error. An error is held back too, so the
        // picture already decoded is still delivered first.
        mbHeld = true;
        miHeldResult = read;
    }
}

void Movie::Impl::KeepSound(const AVFrame* f)
{
    // The queue has a single rate and channel count, so a frame that cannot supply them is
    // dropped. One with more channels passes, and its first two are used.
    if (f->ch_layout.nb_channels < mInfo.miSoundChannels || f->sample_rate != mInfo.miSoundRate)
        return;
    int first = 0;
    if (miSoundSkipBefore != AV_NOPTS_VALUE && f->pts != AV_NOPTS_VALUE)
    {
        // Samples of the frame that lie before the picture sought.
        const AVRational base = mpFormat->streams[miSoundStream]->time_base;
        // Time converted to samples: a mark at 1000 and a frame at 990, in milliseconds at 48000
        // Hz, give 480 samples to leave out.
        const int64_t early = av_rescale_q(miSoundSkipBefore - f->pts, base, AVRational{1, mInfo.miSoundRate});
        // The whole frame lies before the mark, which stays set for the next one.
        if (early >= f->nb_samples)
            return;
        // Negative when the frame starts after the mark: then it is kept from its first sample.
        first = static_cast<int>(std::max<int64_t>(0, early));
    }
    miSoundSkipBefore = AV_NOPTS_VALUE;
    // Samples already taken are removed before new ones arrive, so that the size compared with the
    // limit below counts pending sound alone.
    if (muSoundTaken > 0)
    {
        mSound.erase(mSound.begin(), mSound.begin() + static_cast<std::ptrdiff_t>(muSoundTaken));
        muSoundTaken = 0;
    }
    const int channels = mInfo.miSoundChannels;
    // Counted in single samples: 48000 Hz stereo gives 48000 * 2 * 4 = 384000. At the limit the
    // new sound is dropped, in whole sample frames, and the older kept.
    const size_t limit = static_cast<size_t>(mInfo.miSoundRate) * channels * kMaxPendingSeconds;
    for (int i = first; i < f->nb_samples && mSound.size() + channels <= limit; ++i)
        for (int c = 0; c < channels; ++c)
            mSound.push_back(soundSample(f, c, i));
}

bool Movie::Impl::OpenDecoder()
{
    const AVCodecParameters* par = mpFormat->streams[miStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    mpCodec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!mpCodec || avcodec_parameters_to_context(mpCodec, par) < 0)
        return false;
    // Keeps FFmpeg's frame threading off, which would hold pictures back while its threads fill.
    mpCodec->thread_count = 1;
    mpPacket = av_packet_alloc();
    mpFrame = av_frame_alloc();
    // A row of 100 pixels takes 400 bytes, rounded up to 448, plus 64 spare: a stride of 512. Two
    // spare rows follow the picture.
    miConvertedStride = FFALIGN(static_cast<int>(mInfo.muWidth) * 4, 64) + 64;
    mpConverted = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(miConvertedStride) * (mInfo.muHeight + 2)));
    // What was allocated before a failure is left to the destructor.
    return mpPacket && mpFrame && mpConverted && avcodec_open2(mpCodec, codec, nullptr) >= 0;
}

// Scales the frame to the size announced in mInfo, so rgba needs width x height x 4 bytes even if
// a decoded frame differs in size.
EFrameResult Movie::Impl::Convert(uint8_t* rgba)
{
    const AVFrame* f = mpFrame;
    if (f->width < 1 || f->height < 1 || f->width > kMaxSide || f->height > kMaxSide)
        return Fail("a decoded frame has an impossible size");
    // Reuses the converter while size and format stay the same. Otherwise the old one is freed and
    // replaced, so the result must go back into mpScale.
    mpScale = sws_getCachedContext(mpScale, f->width, f->height, static_cast<AVPixelFormat>(f->format), mInfo.muWidth,
                                   mInfo.muHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!mpScale)
        return Fail("no conversion from the decoded picture format");
    uint8_t* planes[1] = {mpConverted};
    const int strides[1] = {miConvertedStride};
    sws_scale(mpScale, f->data, f->linesize, 0, f->height, planes, strides);
    av_frame_unref(mpFrame);
    const size_t rowBytes = static_cast<size_t>(mInfo.muWidth) * 4;
    // Leaves the padding behind: at 100 pixels, 400 of the 512 bytes of a row are copied.
    for (int y = 0; y < mInfo.muHeight; ++y)
        std::memcpy(rgba + rowBytes * y, mpConverted + static_cast<size_t>(miConvertedStride) * y, rowBytes);
    return kFrameDecoded;
}

// Gives the decoder one more packet of the video stream, or the end of input.
EFrameResult Movie::Impl::FeedPacket()
{
    if (mbDemuxEnded)
        return kFrameEnd;
    AVPacket* packet = mpPacket;
    int read;
    // The held result was read earlier than anything the demuxer gives now, so it must go first to
    // keep the packets in order.
    if (mbHeld)
    {
        packet = mpHeld;
        read = miHeldResult;
        mbHeld = false;
    }
    else
        read = av_read_frame(mpFormat, mpPacket);
    if (read == AVERROR_EOF)
    {
        mbDemuxEnded = true;
        // A null packet starts draining: the decoder hands out the pictures it still holds, then
        // reports AVERROR_EOF to DecodeNext.
        avcodec_send_packet(mpCodec, nullptr);
        DecodeSound(nullptr);
        return kFrameDecoded;
    }
    if (read < 0)
        return Fail("reading the movie failed");
    int sent = 0;
    if (packet->stream_index == miStream)
        sent = avcodec_send_packet(mpCodec, packet);
    else if (packet->stream_index == miSoundStream)
        DecodeSound(packet);
    av_packet_unref(packet);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return Fail("the movie's data does not decode");
    return kFrameDecoded;
}

Movie* Movie::Open(Source* source)
{
    if (!source)
        return nullptr;
    // This level is global to FFmpeg and so affects its other users in the process.
    av_log_set_level(AV_LOG_FATAL);
    Impl* impl = new (std::nothrow) Impl();
    if (!impl)
        return nullptr;
    // Must precede Setup, which already reads from the source.
    impl->mReader.mpSource = source;
    if (!impl->Setup())
    {
        delete impl;
        return nullptr;
    }
    Movie* movie = new (std::nothrow) Movie();
    if (!movie)
    {
        delete impl;
        return nullptr;
    }
    movie->mpImpl.reset(impl);
    return movie;
}

Movie::Movie() = default;
// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
Movie::~Movie() = default;

// The destructor is private, so callers free a movie through here; the pointer is invalid
// afterwards.
void Movie::Close()
{
    delete this;
}

const MovieInfo& Movie::GetInfo() const
{
    return mpImpl->mInfo;
}

// Asks the decoder first and feeds it when it wants more, because one packet need not give one
// picture at once.
EFrameResult Movie::DecodeNext(uint8_t* rgba)
{
    Impl& m = *mpImpl;
    while (!m.mbFailed)
    {
        const int got = avcodec_receive_frame(m.mpCodec, m.mpFrame);
        if (got == 0)
        {
            const int64_t pts = m.mpFrame->best_effort_timestamp;
            // A seek lands on a key frame at or before the target; the pictures between are
            // decoded, since later ones build on them, but not shown.
            if (m.miSkipBefore != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < m.miSkipBefore)
            {
                av_frame_unref(m.mpFrame);
                continue;
            }
            m.miSkipBefore = AV_NOPTS_VALUE;
            // Done before returning, so that TakeSound has the sound stored behind this picture as
            // soon as the caller gets it.
            m.ReadSoundAhead();
            return m.Convert(rgba);
        }
        if (got == AVERROR_EOF)
            return kFrameEnd;
        if (got != AVERROR(EAGAIN))
            return m.Fail("the movie's data does not decode");
        const EFrameResult fed = m.FeedPacket();
        if (fed != kFrameDecoded)
            return fed;
    }
    // The movie had already failed before this call.
    return m.meFailure;
}

// Moves the demuxer and sets the marks; the decoding up to the frame sought happens in the next
// DecodeNext.
bool Movie::Seek(int index)
{
    Impl& m = *mpImpl;
    if (m.mbFailed || index < 0 || index >= m.mInfo.miFrameCount)
        return false;
    // With 40 ticks per frame and a first stamp of 0, index 3 gives 120.
    const int64_t target = m.miFirstPts + static_cast<int64_t>(std::llround(index * m.mfFrameTicks));
    // If the target cannot be reached, the start is tried; the skip mark below then drops the
    // pictures up to the target.
    if (av_seek_frame(m.mpFormat, m.miStream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m.mpFormat, m.miStream, m.miFirstPts, AVSEEK_FLAG_BACKWARD) < 0)
    {
        m.Fail("cannot seek in the movie");
        return false;
    }
    // Discards pictures of the old position and ends draining, so a movie played to its end can be
    // decoded again.
    avcodec_flush_buffers(m.mpCodec);
    m.mbDemuxEnded = false;
    // Half a frame of tolerance for rounded stamps: for target 120 the mark is 100, so 80 is
    // dropped while 119 or 120 is shown.
    m.miSkipBefore = target - static_cast<int64_t>(m.mfFrameTicks / 2.0);
    if (m.mpSoundCodec)
    {
        // The sound starts again with the picture it belongs to.
        avcodec_flush_buffers(m.mpSoundCodec);
        // A packet held from the old position would otherwise be fed first after the jump.
        av_packet_unref(m.mpHeld);
        m.mbHeld = false;
        m.mSound.clear();
        m.muSoundTaken = 0;
        const AVStream* video = m.mpFormat->streams[m.miStream];
        const AVStream* sound = m.mpFormat->streams[m.miSoundStream];
        const int64_t soundFirst = sound->start_time != AV_NOPTS_VALUE ? sound->start_time : 0;
        // The distance from the first picture, carried over to the sound's own start and time
        // base: 120 ticks of 1/1000 are 5760 ticks of 1/48000.
        m.miSoundSkipBefore = soundFirst + av_rescale_q(target - m.miFirstPts, video->time_base, sound->time_base);
    }
    return true;
}

// A sound frame is one sample per channel, so out needs room for maxFrames times the channel
// count. A silent movie has 0 channels and leaves before the division.
int Movie::TakeSound(int16_t* out, int maxFrames)
{
    Impl& m = *mpImpl;
    const int channels = m.mInfo.miSoundChannels;
    if (channels < 1 || maxFrames <= 0 || !out)
        return 0;
    const size_t available = (m.mSound.size() - m.muSoundTaken) / static_cast<size_t>(channels);
    const int frames = static_cast<int>(std::min(available, static_cast<size_t>(maxFrames)));
    if (frames == 0)
        return 0;
    const size_t count = static_cast<size_t>(frames) * channels;
    std::memcpy(out, m.mSound.data() + m.muSoundTaken, count * sizeof(int16_t));
    m.muSoundTaken += count;
    // An emptied queue starts afresh; otherwise the taken samples stay in front until KeepSound
    // removes them.
    if (m.muSoundTaken == m.mSound.size())
    {
        m.mSound.clear();
        m.muSoundTaken = 0;
    }
    return frames;
}

} // namespace VideoKit
} // namespace Qorv
