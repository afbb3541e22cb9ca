/*
 * Turns RGB pictures, and optionally 16-bit PCM sound, into a Matroska movie held in a byte vector
 * the caller owns. Open builds the encoders, the muxer and an I/O context whose callbacks write
 * into that vector; AddFrame and AddSound wrap their input in a frame, send it to the matching
 * encoder and let Drain move the finished packets into the muxer. Finish flushes the encoders and
 * writes the trailer. A single ready flag ties the steps together: it is raised only after a step
 * succeeds, so a failure partway blocks the later ones.
 */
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

// Named rather than anonymous: ClipEncoder::SState holds them.
namespace ClipEncoderDetail {

// A seekable in-memory output, so the muxer can go back and write its index
// and duration.
struct SMemoryOut
{
    // Caller's vector, not owned; its size serves as the file size.
    std::vector<uint8_t>* mpBytes;
    // Offset of the next write; a seek may put it before or past the end of the vector.
    int64_t miPos = 0;
};

// Owns the FFmpeg objects of one movie. Pointers stay null until created and the free functions
// accept null, so a half-finished Open can be destroyed at any point.
struct SEncoder
{
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpCodec = nullptr;
    AVFrame* mpFrame = nullptr;
    AVPacket* mpPacket = nullptr;
    SwsContext* mpScale = nullptr;
    // Belongs to mpFormat and is freed with it, as is mpSoundStream.
    AVStream* mpStream = nullptr;

    ~SEncoder()
    {
        sws_freeContext(mpScale);
        av_frame_free(&mpSoundFrame);
        avcodec_free_context(&mpSoundCodec);
        av_packet_free(&mpPacket);
        av_frame_free(&mpFrame);
        avcodec_free_context(&mpCodec);
        if (mpFormat)
        {
            // The I/O buffer is released through pb because FFmpeg may have replaced the one
            // passed in, and avio_context_free does not free it. avformat_free_context leaves a
            // custom pb alone, so both must go before it.
            if (mpFormat->pb)
                av_freep(&mpFormat->pb->buffer);
            avio_context_free(&mpFormat->pb);
            avformat_free_context(mpFormat);
        }
    }

    // The sound track's encoder and stream, when the clip has one.
    AVCodecContext* mpSoundCodec = nullptr;
    AVStream* mpSoundStream = nullptr;
    AVFrame* mpSoundFrame = nullptr;

    bool Drain(std::string& error) { return Drain(mpCodec, mpStream, error); }

    // Moves every packet the encoder has ready into the muxer. EAGAIN means it wants more input,
    // EOF that a flush is complete; both are success. Emptying it after each send leaves room for
    // the next frame.
    bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error)
    {
        for (;;)
        {
            const int got = avcodec_receive_packet(codec, mpPacket);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return error = "the encoder failed", false;
            // The encoder counts in its own time base, while writing the header may change the
            // stream's. With 1/30 and 1/1000, frame 45 becomes 1500.
            av_packet_rescale_ts(mpPacket, codec->time_base, stream->time_base);
            mpPacket->stream_index = stream->index;
            // The muxer takes over the packet's reference and leaves mpPacket blank, so it can be
            // reused without an unref.
            if (av_interleaved_write_frame(mpFormat, mpPacket) < 0)
                return error = "the muxer failed", false;
        }
    }
};

} // namespace ClipEncoderDetail

using ClipEncoderDetail::SEncoder;
using ClipEncoderDetail::SMemoryOut;

namespace {

// Overwrites in place and grows the vector only when the write passes its end. At position 100
// with 120 bytes stored, a write of 50 resizes to 150: 20 bytes replaced, 30 added.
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
    // A size query, which must not move the position.
    if (whence & AVSEEK_SIZE)
        return size;
    whence &= ~AVSEEK_FORCE;
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end: size 500 and offset -20
    // give 480.
    int64_t pos = whence == SEEK_SET ? offset : whence == SEEK_CUR ? out->miPos + offset : size + offset;
    if (pos < 0)
        return AVERROR(EINVAL);
    out->miPos = pos;
    return pos;
}

} // namespace

// Lives on the heap at a fixed address because the I/O context keeps a pointer to mOut. mEncoder
// is declared after mOut and so is destroyed before it.
struct ClipEncoder::SState
{
    ClipFormat mFormat;
    SMemoryOut mOut;
    SEncoder mEncoder;
    int miNextFrame = 0;
    int64_t miNextSound = 0; // sound frames written
    bool mbReady = false;    // opened, and no step has failed since
};

ClipEncoder::ClipEncoder() : mpState(nullptr)
{}

ClipEncoder::~ClipEncoder()
{
    delete mpState;
}

bool ClipEncoder::Open(const ClipFormat& format, std::vector<uint8_t>& out, std::string& error)
{
    // Reopening drops the previous movie's state; mbReady stays false until the last line
    // succeeds.
    delete mpState;
    mpState = new SState{format, SMemoryOut{&out}, {}, 0, 0, false};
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
    // One tick per picture, the inverse of the rate, so a frame's pts is simply its index.
    c->time_base = AVRational{format.miRateDen, format.miRateNum};
    c->framerate = AVRational{format.miRateNum, format.miRateDen};
    c->gop_size = format.miKeyInterval;
    // Without B-frames, packets leave the encoder in display order.
    c->max_b_frames = 0;
    c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // Constant quantiser 2, expressed in FFmpeg's lambda units; it takes effect through the QSCALE
    // flag.
    c->global_quality = FF_QP2LAMBDA * 2;
    // Must be set before avcodec_open2, so that the codec headers land in extradata and are copied
    // to the stream parameters.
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
    // The sound stream has to exist before the header is written, since the header describes all
    // tracks.
    if (format.miSoundRate > 0 && !OpenSound(error))
        return false;
    if (!enc.mpScale || avformat_write_header(enc.mpFormat, nullptr) < 0)
        return error = "cannot start the Matroska output", false;
    mpState->mbReady = true;
    return true;
}

bool ClipEncoder::OpenSound(std::string& error)
{
    SEncoder& enc = mpState->mEncoder;
    const ClipFormat& format = mpState->mFormat;
    if (format.miSoundChannels < 1 || format.miSoundChannels > 2 || format.miSoundRate > 192000)
        return error = "the sound track has 1 or 2 channels at up to 192000 samples per second", false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    enc.mpSoundStream = codec ? avformat_new_stream(enc.mpFormat, nullptr) : nullptr;
    enc.mpSoundCodec = enc.mpSoundStream ? avcodec_alloc_context3(codec) : nullptr;
    enc.mpSoundFrame = av_frame_alloc();
    if (!enc.mpSoundCodec || !enc.mpSoundFrame)
        return error = "no PCM encoder, or out of memory", false;
    AVCodecContext* c = enc.mpSoundCodec;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = format.miSoundRate;
    av_channel_layout_default(&c->ch_layout, format.miSoundChannels);
    // One tick per sample, so sound timestamps are running sample counts.
    c->time_base = AVRational{1, format.miSoundRate};
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(enc.mpSoundStream->codecpar, c) < 0)
        return error = "cannot open the PCM encoder", false;
    enc.mpSoundStream->time_base = c->time_base;
    return true;
}

bool ClipEncoder::AddSound(const int16_t* samples, int frames, std::string& error)
{
    if (!mpState || !mpState->mbReady || !mpState->mEncoder.mpSoundCodec)
        return error = "the encoder is not open with a sound track", false;
    if (frames <= 0)
        return true;
    // Lowered for the duration of the step, so every early return below leaves the encoder
    // unusable. The checks above come first and do not spoil it.
    mpState->mbReady = false;
    SEncoder& enc = mpState->mEncoder;
    AVFrame* f = enc.mpSoundFrame;
    // The sample count can differ per call, so the frame is emptied and given a new buffer; the
    // unref also clears its fields, which are then set again.
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = enc.mpSoundCodec->sample_rate;
    f->nb_samples = frames;
    if (av_channel_layout_copy(&f->ch_layout, &enc.mpSoundCodec->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
        return error = "out of memory", false;
    // Samples are interleaved in a single plane: 1600 stereo frames take 1600 * 2 * 2 = 6400
    // bytes.
    std::memcpy(f->data[0], samples, static_cast<size_t>(frames) * f->ch_layout.nb_channels * sizeof(int16_t));
    f->pts = mpState->miNextSound;
    mpState->miNextSound += frames;
    if (avcodec_send_frame(enc.mpSoundCodec, f) < 0 || !enc.Drain(enc.mpSoundCodec, enc.mpSoundStream, error))
        return error.empty() ? (error = "the encoder refused sound", false) : false;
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
    // Rows are tightly packed: a width of 640 gives 1920 bytes per row.
    const int strides[1] = {mpState->mFormat.miWidth * 3};
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // its own copy before it is overwritten.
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
    // A null frame starts the flush, and Drain then runs until EOF. Both encoders must be emptied
    // before the trailer, after which no packet can be written.
    if (avcodec_send_frame(enc.mpCodec, nullptr) < 0 || !enc.Drain(error))
        return false;
    if (enc.mpSoundCodec &&
        (avcodec_send_frame(enc.mpSoundCodec, nullptr) < 0 || !enc.Drain(enc.mpSoundCodec, enc.mpSoundStream, error)))
        return false;
    if (av_write_trailer(enc.mpFormat) < 0)
        return error = "cannot finish the Matroska output", false;
    // Pushes whatever remains in the I/O buffer through writePacket into the caller's vector.
    avio_flush(enc.mpFormat->pb);
    return true;
}

} // namespace VideoKit
} // namespace Qorv
