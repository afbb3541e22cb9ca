#include "platform/video/ClipEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace Qorv {
namespace VideoKit {

namespace {

// A seekable in-memory output, so the muxer can go back and write its index
// and duration.
struct SMemoryOut
{
    std::vector<uint8_t>* mpBytes;
    int64_t miPos = 0;
};

int writePacket(void* opaque, uint8_t* buf, int size)
{
    SMemoryOut* out = static_cast<SMemoryOut*>(opaque);
    const size_t end = static_cast<size_t>(out->miPos) + static_cast<size_t>(size);
    if (out->mpBytes->size() < end)
        out->mpBytes->resize(end);
    std::memcpy(out->mpBytes->data() + out->miPos, buf, static_cast<size_t>(size));
    out->miPos = static_cast<int64_t>(end);
    return size;
}

int64_t seekOut(void* opaque, int64_t offset, int whence)
{
    SMemoryOut* out = static_cast<SMemoryOut*>(opaque);
    const int64_t size = static_cast<int64_t>(out->mpBytes->size());
    if (whence & AVSEEK_SIZE)
        return size;
    whence &= ~AVSEEK_FORCE;
    int64_t pos = whence == SEEK_SET ? offset : whence == SEEK_CUR ? out->miPos + offset : size + offset;
    if (pos < 0)
        return AVERROR(EINVAL);
    out->miPos = pos;
    return pos;
}

struct SEncoder
{
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpCodec = nullptr;
    AVFrame* mpFrame = nullptr;
    AVPacket* mpPacket = nullptr;
    SwsContext* mpScale = nullptr;
    AVStream* mpStream = nullptr;

    ~SEncoder()
    {
        sws_freeContext(mpScale);
        av_packet_free(&mpPacket);
        av_frame_free(&mpFrame);
        avcodec_free_context(&mpCodec);
        if (mpFormat)
        {
            if (mpFormat->pb)
                av_freep(&mpFormat->pb->buffer);
            avio_context_free(&mpFormat->pb);
            avformat_free_context(mpFormat);
        }
    }

    bool Drain(std::string& error)
    {
        for (;;)
        {
            const int got = avcodec_receive_packet(mpCodec, mpPacket);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return error = "the encoder failed", false;
            av_packet_rescale_ts(mpPacket, mpCodec->time_base, mpStream->time_base);
            mpPacket->stream_index = mpStream->index;
            if (av_interleaved_write_frame(mpFormat, mpPacket) < 0)
                return error = "the muxer failed", false;
        }
    }
};

} // namespace

struct ClipEncoder::SState
{
    ClipFormat mFormat;
    SMemoryOut mOut;
    SEncoder mEncoder;
    int miNextFrame = 0;
    bool mbReady = false; // opened, and no step has failed since
};

ClipEncoder::ClipEncoder() : mpState(nullptr)
{}

ClipEncoder::~ClipEncoder()
{
    delete mpState;
}

bool ClipEncoder::Open(const ClipFormat& format, std::vector<uint8_t>& out, std::string& error)
{
    delete mpState;
    mpState = new SState{format, SMemoryOut{&out}, {}, 0, false};
    SEncoder& enc = mpState->mEncoder;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec || avformat_alloc_output_context2(&enc.mpFormat, nullptr, "matroska", nullptr) < 0)
        return error = "no MPEG-4 encoder or Matroska muxer", false;
    const int bufferSize = 4096;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    enc.mpFormat->flags |= AVFMT_FLAG_BITEXACT; // the same description always gives the same bytes
    enc.mpFormat->pb = avio_alloc_context(buffer, bufferSize, 1, &mpState->mOut, nullptr, writePacket, seekOut);
    enc.mpStream = avformat_new_stream(enc.mpFormat, nullptr);
    enc.mpCodec = avcodec_alloc_context3(codec);
    if (!enc.mpFormat->pb || !enc.mpStream || !enc.mpCodec)
        return error = "out of memory", false;
    AVCodecContext* c = enc.mpCodec;
    c->width = format.miWidth;
    c->height = format.miHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{format.miRateDen, format.miRateNum};
    c->framerate = AVRational{format.miRateNum, format.miRateDen};
    c->gop_size = format.miKeyInterval;
    c->max_b_frames = 0;
    c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    c->global_quality = FF_QP2LAMBDA * 2;
    if (enc.mpFormat->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(enc.mpStream->codecpar, c) < 0)
        return error = "cannot open the MPEG-4 encoder", false;
    enc.mpStream->time_base = c->time_base;
    enc.mpStream->avg_frame_rate = c->framerate;
    enc.mpFrame = av_frame_alloc();
    enc.mpPacket = av_packet_alloc();
    if (!enc.mpFrame || !enc.mpPacket)
        return error = "out of memory", false;
    enc.mpFrame->format = c->pix_fmt;
    enc.mpFrame->width = c->width;
    enc.mpFrame->height = c->height;
    if (av_frame_get_buffer(enc.mpFrame, 0) < 0)
        return error = "out of memory", false;
    enc.mpScale = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!enc.mpScale || avformat_write_header(enc.mpFormat, nullptr) < 0)
        return error = "cannot start the Matroska output", false;
    mpState->mbReady = true;
    return true;
}

bool ClipEncoder::AddFrame(const uint8_t* rgb, std::string& error)
{
    if (!mpState || !mpState->mbReady)
        return error = "the encoder is not open", false;
    mpState->mbReady = false;
    SEncoder& enc = mpState->mEncoder;
    const uint8_t* planes[1] = {rgb};
    const int strides[1] = {mpState->mFormat.miWidth * 3};
    if (av_frame_make_writable(enc.mpFrame) < 0)
        return error = "out of memory", false;
    sws_scale(enc.mpScale, planes, strides, 0, mpState->mFormat.miHeight, enc.mpFrame->data, enc.mpFrame->linesize);
    enc.mpFrame->pts = mpState->miNextFrame++;
    if (avcodec_send_frame(enc.mpCodec, enc.mpFrame) < 0 || !enc.Drain(error))
        return error.empty() ? (error = "the encoder refused a frame", false) : false;
    mpState->mbReady = true;
    return true;
}

bool ClipEncoder::Finish(std::string& error)
{
    if (!mpState || !mpState->mbReady)
        return error = "the encoder is not open", false;
    mpState->mbReady = false; // nothing more can be added after the trailer
    SEncoder& enc = mpState->mEncoder;
    if (avcodec_send_frame(enc.mpCodec, nullptr) < 0 || !enc.Drain(error))
        return false;
    if (av_write_trailer(enc.mpFormat) < 0)
        return error = "cannot finish the Matroska output", false;
    avio_flush(enc.mpFormat->pb);
    return true;
}

} // namespace VideoKit
} // namespace Qorv
