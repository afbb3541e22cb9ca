/*
 * Turns one or two channels of 16-bit samples into the bytes of a stream, as DSP-ADPCM behind a
 * header or as big-endian PCM16 without one. Build parses a JSON source, makes each channel from a
 * tone or a WAV file and hands both to Write, which can also be called directly with samples.
 * Write encodes the channels, pads them to whole reads, then lays them out: one channel in a
 * single run, two in alternating blocks. Source errors travel as exceptions inside Build and come
 * out as false with a message, while Write reports failure by its return value.
 */
#include "tools/lib/sound/AudWriter.h"

#include "engine/core/math/Scalar.h"
#include "platform/audio/DspAdpcm.h"
#include "tools/lib/io/SourceError.h"
#include "tools/lib/sound/AdpcmEncoder.h"
#include "tools/lib/sound/BankSource.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Qorv {
namespace Tools {

namespace {

using json = nlohmann::json;
// Bound on the attempts in EncodeLoop, since nothing guarantees that feeding the end samples back
// as the start history converges.
constexpr int kLoopEncodings = 8;

// Overwrites four bytes in place, high byte first: 32000 (0x7D00) becomes 00 00 7D 00. The vector
// is not grown, so at + 4 must lie within it.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (24 - 8 * i));
}

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value >> 8);
    out[at + 1] = uint8_t(value);
}

// One channel's data padded with silence to whole reads (a DSP-ADPCM frame of
// predictor 0, scale 0 and codes 0 decodes to 0 whatever the history).
std::vector<uint8_t> PaddedToReads(std::vector<uint8_t> data)
{
    // Rounds up to the next multiple, so a size that is already one stays as it is and empty data
    // stays empty.
    data.resize((data.size() + kAudReadSize - 1) / kAudReadSize * kAudReadSize, 0);
    return data;
}

std::vector<uint8_t> Pcm16Data(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> data;
    data.reserve(pcm.size() * 2);
    for (int16_t sample : pcm)
    {
        // The cast to unsigned comes before the shift so that negative samples keep their bit
        // pattern: -2 is stored as FF FE.
        data.push_back(uint8_t(uint16_t(sample) >> 8));
        data.push_back(uint8_t(sample));
    }
    return data;
}

// Channels that loop, encoded from the history their voices carry into the
// first frame at the seam: the two samples they end with. That history
// depends a little on the encoding it starts from, so the encoding is
// repeated from the ends it gave until it starts from what it ends with, for
// every channel alike (one header state serves them all). False when it does
// not settle.
bool EncodeLoop(const std::vector<const std::vector<int16_t>*>& channels, std::vector<SAdpcmEncoding>& out,
                int16_t& history1, int16_t& history2)
{
    // Needs at least two samples per channel. Write ensures this by refusing empty input and loops
    // that do not fill whole reads before it calls here.
    const std::vector<int16_t>& first = *channels[0];
    // The input's own last samples are the first guess, as nothing has been decoded yet.
    history1 = first[first.size() - 1];
    history2 = first[first.size() - 2];
    for (int attempt = 0; attempt < kLoopEncodings; ++attempt)
    {
        out.clear();
        bool settled = true;
        for (const std::vector<int16_t>* pcm : channels)
        {
            out.push_back(EncodeAdpcm(*pcm, 0, history1, history2));
            const std::vector<int16_t>& decoded = out.back().decoded;
            // Compares decoded samples, not input ones, because a voice carries its decoder's
            // output across the seam. When all channels match, out already holds the encodings
            // made from this very history.
            settled = settled && decoded[decoded.size() - 1] == history1 && decoded[decoded.size() - 2] == history2;
        }
        if (settled)
            return true;
        // The next attempt follows the first channel alone. Another channel whose decoded end
        // differs keeps settled false, which is how channels with different endings run out of
        // attempts.
        history1 = out[0].decoded[first.size() - 1];
        history2 = out[0].decoded[first.size() - 2];
    }
    return false;
}

std::vector<int16_t> Channel(const json& channel, const std::string& baseDir)
{
    if (!channel.is_object() || int(channel.contains("tone")) + int(channel.contains("wav")) != 1)
        FailSource("a channel is exactly one of \"tone\" or \"wav\"");
    if (channel.contains("wav"))
    {
        // An absolute "wav" path replaces baseDir, as the path operator / does.
        const std::filesystem::path path = std::filesystem::path(baseDir) / channel.at("wav").get<std::string>();
        std::ifstream in(path, std::ios::binary);
        if (!in)
            FailSource("cannot read " + path.string());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> pcm;
        uint32_t rate = 0;
        std::string error;
        if (!BankSource::ReadWav(bytes, pcm, rate, error))
            FailSource(path.string() + ": " + error);
        // Samples are not resampled, so a file at another rate is refused rather than played at
        // the wrong pitch.
        if (rate != kAudRate)
            FailSource(path.string() + " plays at " + std::to_string(rate) + " Hz; streams play at 32000 Hz");
        return pcm;
    }
    const double frequency = channel.at("tone").get<double>();
    const double seconds = channel.value("seconds", 0.0);
    const double amplitude = channel.value("amplitude", 0.5);
    const double phase = channel.value("phase", 0.0) * kPiDouble / 180.0;
    // The conditions are written as negated ranges so that a NaN, which fails each comparison, is
    // rejected too.
    if (!(frequency > 0.0 && frequency < kAudRate / 2) || !(seconds > 0.0 && seconds <= 600.0) ||
        !(amplitude >= 0.0 && amplitude <= 1.0) || !std::isfinite(phase))
        FailSource("a tone needs a frequency below 16000 Hz, 0 to 600 \"seconds\", an \"amplitude\" of 0 to 1 and a "
                   "finite \"phase\"");
    // A very short tone can round to no samples: 0.00001 seconds gives 0.32, hence 0. Write then
    // refuses the empty channel.
    const uint32_t count = uint32_t(std::lround(seconds * kAudRate));
    std::vector<int16_t> pcm(count);
    // An amplitude of 1 peaks at 32767, so the cast cannot overflow. At 8000 Hz, phase 0 and
    // amplitude 1 the samples run 0, 32767, 0, -32767.
    for (uint32_t i = 0; i < count; ++i)
        pcm[i] =
            int16_t(std::lround(std::sin(2.0 * kPiDouble * frequency * i / kAudRate + phase) * amplitude * 32767.0));
    return pcm;
}

} // namespace

bool AudWriter::Write(EAudFormat format, const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                      std::vector<uint8_t>& out, uint32_t rate, bool loop, std::string* error)
{
    auto fail = [error](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    // An empty right channel means mono.
    if (left.empty() || (!right.empty() && right.size() != left.size()))
        return fail("the channels of a stream must be equally long and not empty");
    const bool adpcm = format == EAudFormat::kAdpcm;
    const uint32_t samplesPerRead =
        adpcm ? kAudReadSize / Audio::kAdpcmFrameBytes * Audio::kAdpcmFrameSamples : kAudReadSize / 2;
    // Padding a partly filled read would put silence at the seam of each lap.
    if (loop && left.size() % samplesPerRead != 0)
        return fail("a looping stream fills whole reads: " + std::to_string(left.size()) +
                    " samples are not a multiple of " + std::to_string(samplesPerRead));

    std::vector<const std::vector<int16_t>*> channels{&left};
    if (!right.empty())
        channels.push_back(&right);
    std::vector<std::vector<uint8_t>> data;
    // Stay zero unless a loop is encoded, matching the default history EncodeAdpcm starts from
    // below.
    int16_t history1 = 0;
    int16_t history2 = 0;
    if (adpcm && loop)
    {
        std::vector<SAdpcmEncoding> encodings;
        if (!EncodeLoop(channels, encodings, history1, history2))
            return fail("the channels of a looping stream do not end on the same two samples, so no one decoder "
                        "state starts each of their laps");
        for (SAdpcmEncoding& encoding : encodings)
            data.push_back(std::move(encoding.data));
    }
    else
    {
        for (const std::vector<int16_t>* pcm : channels)
            data.push_back(adpcm ? EncodeAdpcm(*pcm).data : Pcm16Data(*pcm));
    }
    for (std::vector<uint8_t>& channel : data)
        channel = PaddedToReads(std::move(channel));

    const std::vector<uint8_t>& leftData = data[0];
    std::vector<uint8_t> file;
    if (adpcm)
    {
        // Fields not set below stay zero. The loop flag itself is not stored; it shows only in the
        // history.
        file.assign(kAudHeaderSize, 0);
        // Samples per channel before padding, so the silence added at the end is not counted.
        Put32(file, 0, uint32_t(left.size()));
        Put32(file, 8, rate);
        const int16_t* coefficients = AdpcmCoefficients();
        for (uint32_t i = 0; i < Audio::kAdpcmCoefficientCount; ++i)
            Put16(file, 0x1C + 2 * i, uint16_t(coefficients[i]));
        Put16(file, 0x3E, leftData[0]); // the first frame's header
        Put16(file, 0x40, uint16_t(history1));
        Put16(file, 0x42, uint16_t(history2));
    }
    if (data.size() == 1)
    {
        file.insert(file.end(), leftData.begin(), leftData.end());
    }
    else
    {
        const std::vector<uint8_t>& rightData = data[1];
        // Both channels have the same padded size, so one offset serves both. With one and a half
        // blocks each, the order is a full left, a full right, a half left and a half right.
        for (size_t at = 0; at < leftData.size(); at += kAudBlockSize)
        {
            const size_t size = std::min<size_t>(kAudBlockSize, leftData.size() - at);
            file.insert(file.end(), leftData.begin() + at, leftData.begin() + at + size);
            file.insert(file.end(), rightData.begin() + at, rightData.begin() + at + size);
        }
    }
    // Assigned only on success, so a failed call leaves the caller's vector untouched.
    out = std::move(file);
    return true;
}

bool AudWriter::Build(const std::string& jsonText, const std::string& baseDir, std::vector<uint8_t>& out,
                      std::string& error)
{
    try
    {
        const json source = json::parse(jsonText);
        if (!source.is_object() || !source.contains("channels") || !source.at("channels").is_array())
            FailSource("a stream source needs \"channels\"");
        const std::string format = source.value("format", std::string("adpcm"));
        if (format != "adpcm" && format != "pcm16")
            FailSource("\"format\" is \"adpcm\" or \"pcm16\"");
        const json& channels = source.at("channels");
        if (channels.size() != 1 && channels.size() != 2)
            FailSource("a stream has one or two channels");
        // The conditional yields a json by value, whose lifetime the reference extends to the end
        // of the block.
        const json& loop = source.contains("loop") ? source.at("loop") : json(false);
        if (!loop.is_boolean())
            FailSource("\"loop\" is true or false");
        const std::vector<int16_t> left = Channel(channels[0], baseDir);
        const std::vector<int16_t> right =
            channels.size() == 2 ? Channel(channels[1], baseDir) : std::vector<int16_t>();
        std::string message;
        if (!Write(format == "adpcm" ? EAudFormat::kAdpcm : EAudFormat::kPcm16, left, right, out, kAudRate,
                   loop.get<bool>(), &message))
            FailSource(message);
        return true;
    }
    catch (const SSourceError& e)
    {
        error = e.message;
    }
    catch (const json::exception& e)
    {
        // Covers malformed JSON as well as values of the wrong type, such as a number for
        // "format".
        error = e.what();
    }
    return false;
}

} // namespace Tools
} // namespace Qorv
