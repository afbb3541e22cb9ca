#include "tools/lib/VideoClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace Qorv {
namespace Tools {

namespace {

// A seekable in-memory output, so the muxer can go back and write its index
// and duration.
struct SMemoryOut {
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

void paintFrame(int index, const SVideoClipDesc& desc, std::vector<uint8_t>& rgb)
{
    uint8_t colour[3];
    VideoClipWriter::FrameColour(index, colour);
    const int w = desc.miWidth, h = desc.miHeight;
    const int side = std::max(2, std::min(w, h) / 4);
    const int sx = (index * 3) % std::max(1, w - side);
    const int sy = (index * 2) % std::max(1, h - side);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const bool square = w >= 64 && x >= sx && x < sx + side && y >= sy && y < sy + side;
            for (int c = 0; c < 3; ++c)
                p[c] = square ? 235 : colour[c];
        }
}

struct SEncoder {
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

bool openEncoder(const SVideoClipDesc& desc, SEncoder& enc, SMemoryOut& out, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec || avformat_alloc_output_context2(&enc.mpFormat, nullptr, "matroska", nullptr) < 0)
        return error = "no MPEG-4 encoder or Matroska muxer", false;
    const int bufferSize = 4096;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
    enc.mpFormat->flags |= AVFMT_FLAG_BITEXACT; // the same description always gives the same bytes
    enc.mpFormat->pb = avio_alloc_context(buffer, bufferSize, 1, &out, nullptr, writePacket, seekOut);
    enc.mpStream = avformat_new_stream(enc.mpFormat, nullptr);
    enc.mpCodec = avcodec_alloc_context3(codec);
    if (!enc.mpFormat->pb || !enc.mpStream || !enc.mpCodec)
        return error = "out of memory", false;
    AVCodecContext* c = enc.mpCodec;
    c->width = desc.miWidth;
    c->height = desc.miHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{desc.miRateDen, desc.miRateNum};
    c->framerate = AVRational{desc.miRateNum, desc.miRateDen};
    c->gop_size = desc.miKeyInterval;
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
    return true;
}

bool encodeFrames(const SVideoClipDesc& desc, SEncoder& enc, std::string& error)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(desc.miWidth) * desc.miHeight * 3);
    for (int i = 0; i < desc.miFrameCount; ++i)
    {
        paintFrame(i, desc, rgb);
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {desc.miWidth * 3};
        if (av_frame_make_writable(enc.mpFrame) < 0)
            return error = "out of memory", false;
        sws_scale(enc.mpScale, planes, strides, 0, desc.miHeight, enc.mpFrame->data, enc.mpFrame->linesize);
        enc.mpFrame->pts = i;
        if (avcodec_send_frame(enc.mpCodec, enc.mpFrame) < 0 || !enc.Drain(error))
            return error.empty() ? (error = "the encoder refused a frame", false) : false;
    }
    if (avcodec_send_frame(enc.mpCodec, nullptr) < 0 || !enc.Drain(error))
        return false;
    if (av_write_trailer(enc.mpFormat) < 0)
        return error = "cannot finish the Matroska output", false;
    avio_flush(enc.mpFormat->pb);
    return true;
}

} // namespace

void VideoClipWriter::FrameColour(int index, uint8_t rgb[3])
{
    rgb[0] = static_cast<uint8_t>(40 + (index * 53) % 180);
    rgb[1] = static_cast<uint8_t>(40 + (index * 97) % 180);
    rgb[2] = static_cast<uint8_t>(40 + (index * 29) % 180);
}

bool VideoClipWriter::Write(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    error.clear();
    const bool sizeOk = desc.miWidth >= 16 && desc.miHeight >= 16 && desc.miWidth <= 2048 &&
                        desc.miHeight <= 2048 && desc.miWidth % 2 == 0 && desc.miHeight % 2 == 0;
    if (!sizeOk || desc.miFrameCount < 1 || desc.miRateNum < 1 || desc.miRateDen < 1 || desc.miKeyInterval < 1)
    {
        error = "clip size, frame count, rate or key interval out of range";
        return false;
    }
    SMemoryOut memory{&out};
    SEncoder enc;
    if (!openEncoder(desc, enc, memory, error) || !encodeFrames(desc, enc, error))
    {
        out.clear();
        return false;
    }
    return true;
}

} // namespace Tools
} // namespace Qorv
