#include "platform/video/Movie.h"
#include "platform/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Qorv {
namespace VideoKit {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

// Byte position of one demuxer in its source.
struct SReader
{
    Source* mpSource = nullptr;
    uint64_t muPos = 0;
    bool mbSourceFailed = false;
};

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    SReader* reader = static_cast<SReader*>(opaque);
    const long got = reader->mpSource->Read(buffer, static_cast<uint32_t>(size), reader->muPos);
    if (got < 0)
    {
        reader->mbSourceFailed = true;
        return AVERROR(EIO);
    }
    if (got == 0)
        return AVERROR_EOF;
    reader->muPos += static_cast<uint64_t>(got);
    return static_cast<int>(got);
}

int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    SReader* reader = static_cast<SReader*>(opaque);
    const int64_t size = static_cast<int64_t>(reader->mpSource->GetSize());
    if (whence & AVSEEK_SIZE)
        return size;
    whence &= ~AVSEEK_FORCE;
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(reader->muPos) : size;
    const int64_t pos = base + offset;
    if (pos < 0 || pos > size)
        return AVERROR(EINVAL);
    reader->muPos = static_cast<uint64_t>(pos);
    return pos;
}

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
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, &reader, readPacket, nullptr, seekSource) : nullptr;
    AVFormatContext* format = io ? avformat_alloc_context() : nullptr;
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
    SReader reader{source, 0};
    AVFormatContext* format = openFormat(reader);
    AVPacket* packet = av_packet_alloc();
    int count = 0;
    firstPts = AV_NOPTS_VALUE;
    while (format && packet && av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == streamIndex)
        {
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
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
    int64_t miFirstPts = 0;
    double mfFrameTicks = 1.0;             // stream time-base ticks per frame
    int64_t miSkipBefore = AV_NOPTS_VALUE; // frames before this time stamp are dropped after a seek
    bool mbDemuxEnded = false;
    bool mbFailed = false;
    EFrameResult meFailure = kFrameError;

    ~Impl()
    {
        sws_freeContext(mpScale);
        av_free(mpConverted);
        av_frame_free(&mpFrame);
        av_packet_free(&mpPacket);
        avcodec_free_context(&mpCodec);
        closeFormat(mpFormat);
    }

    bool Setup();
    bool OpenDecoder();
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
};

bool Movie::Impl::Setup()
{
    mpFormat = openFormat(mReader);
    if (!mpFormat)
        return false;
    miStream = av_find_best_stream(mpFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (miStream < 0)
        return false;
    for (unsigned i = 0; i < mpFormat->nb_streams; ++i)
        if (mpFormat->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++mInfo.miSoundTracks;
    const AVStream* stream = mpFormat->streams[miStream];
    const AVCodecParameters* par = stream->codecpar;
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double fps = rate.den > 0 ? av_q2d(rate) : 0.0;
    if (par->width < 1 || par->height < 1 || par->width > kMaxSide || par->height > kMaxSide || !(fps >= 1.0) ||
        fps > 240.0 || stream->time_base.num < 1 || stream->time_base.den < 1)
        return false;
    mInfo.muWidth = static_cast<uint16_t>(par->width);
    mInfo.muHeight = static_cast<uint16_t>(par->height);
    mInfo.miRateNum = rate.num;
    mInfo.miRateDen = rate.den;
    mfFrameTicks = 1.0 / (fps * av_q2d(stream->time_base));
    mInfo.miFrameCount = countFrames(mReader.mpSource, miStream, miFirstPts);
    if (miFirstPts == AV_NOPTS_VALUE)
        miFirstPts = 0;
    return mInfo.miFrameCount > 0 && OpenDecoder();
}

bool Movie::Impl::OpenDecoder()
{
    const AVCodecParameters* par = mpFormat->streams[miStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    mpCodec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!mpCodec || avcodec_parameters_to_context(mpCodec, par) < 0)
        return false;
    mpCodec->thread_count = 1;
    mpPacket = av_packet_alloc();
    mpFrame = av_frame_alloc();
    miConvertedStride = FFALIGN(static_cast<int>(mInfo.muWidth) * 4, 64) + 64;
    mpConverted = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(miConvertedStride) * (mInfo.muHeight + 2)));
    return mpPacket && mpFrame && mpConverted && avcodec_open2(mpCodec, codec, nullptr) >= 0;
}

EFrameResult Movie::Impl::Convert(uint8_t* rgba)
{
    const AVFrame* f = mpFrame;
    if (f->width < 1 || f->height < 1 || f->width > kMaxSide || f->height > kMaxSide)
        return Fail("a decoded frame has an impossible size");
    mpScale = sws_getCachedContext(mpScale, f->width, f->height, static_cast<AVPixelFormat>(f->format), mInfo.muWidth,
                                   mInfo.muHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!mpScale)
        return Fail("no conversion from the decoded picture format");
    uint8_t* planes[1] = {mpConverted};
    const int strides[1] = {miConvertedStride};
    sws_scale(mpScale, f->data, f->linesize, 0, f->height, planes, strides);
    av_frame_unref(mpFrame);
    const size_t rowBytes = static_cast<size_t>(mInfo.muWidth) * 4;
    for (int y = 0; y < mInfo.muHeight; ++y)
        std::memcpy(rgba + rowBytes * y, mpConverted + static_cast<size_t>(miConvertedStride) * y, rowBytes);
    return kFrameDecoded;
}

// Gives the decoder one more packet of the video stream, or the end of input.
EFrameResult Movie::Impl::FeedPacket()
{
    if (mbDemuxEnded)
        return kFrameEnd;
    const int read = av_read_frame(mpFormat, mpPacket);
    if (read == AVERROR_EOF)
    {
        mbDemuxEnded = true;
        avcodec_send_packet(mpCodec, nullptr);
        return kFrameDecoded;
    }
    if (read < 0)
        return Fail("reading the movie failed");
    int sent = 0;
    if (mpPacket->stream_index == miStream)
        sent = avcodec_send_packet(mpCodec, mpPacket);
    av_packet_unref(mpPacket);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return Fail("the movie's data does not decode");
    return kFrameDecoded;
}

Movie* Movie::Open(Source* source)
{
    if (!source)
        return nullptr;
    av_log_set_level(AV_LOG_FATAL);
    Impl* impl = new (std::nothrow) Impl();
    if (!impl)
        return nullptr;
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
Movie::~Movie() = default;

void Movie::Close()
{
    delete this;
}

const MovieInfo& Movie::GetInfo() const
{
    return mpImpl->mInfo;
}

EFrameResult Movie::DecodeNext(uint8_t* rgba)
{
    Impl& m = *mpImpl;
    while (!m.mbFailed)
    {
        const int got = avcodec_receive_frame(m.mpCodec, m.mpFrame);
        if (got == 0)
        {
            const int64_t pts = m.mpFrame->best_effort_timestamp;
            if (m.miSkipBefore != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < m.miSkipBefore)
            {
                av_frame_unref(m.mpFrame);
                continue;
            }
            m.miSkipBefore = AV_NOPTS_VALUE;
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
    return m.meFailure;
}

bool Movie::Seek(int index)
{
    Impl& m = *mpImpl;
    if (m.mbFailed || index < 0 || index >= m.mInfo.miFrameCount)
        return false;
    const int64_t target = m.miFirstPts + static_cast<int64_t>(std::llround(index * m.mfFrameTicks));
    if (av_seek_frame(m.mpFormat, m.miStream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m.mpFormat, m.miStream, m.miFirstPts, AVSEEK_FLAG_BACKWARD) < 0)
    {
        m.Fail("cannot seek in the movie");
        return false;
    }
    avcodec_flush_buffers(m.mpCodec);
    m.mbDemuxEnded = false;
    m.miSkipBefore = target - static_cast<int64_t>(m.mfFrameTicks / 2.0);
    return true;
}

} // namespace VideoKit
} // namespace Qorv
