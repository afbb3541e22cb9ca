/*
 * Turns a JSON list of samples into 16-bit PCM and hands each one to a BankWriter. Build parses
 * the text and passes the entries in list order to AddSample, which gets PCM and a rate from
 * either Generate or FromWav, then adds the loop points. The helpers report bad input through
 * FailSource, and Build turns exceptions into a false return with a message. ReadWav works the
 * other way: it returns false and fills error itself, and FromWav passes that on with the file's
 * path in front.
 */
#include "tools/lib/sound/BankSource.h"

#include "engine/core/math/Scalar.h"
#include "tools/lib/io/SourceError.h"
#include "tools/lib/sound/BankWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Qorv {
namespace Tools {

namespace {

using json = nlohmann::json;

// A key that is present but not a number is an error even when it is optional; fallback counts
// only when the key is absent and not needed.
double Number(const json& sample, const char* key, double fallback, bool needed)
{
    if (!sample.contains(key))
    {
        if (needed)
            FailSource(std::string("a generated sample needs \"") + key + "\"");
        return fallback;
    }
    if (!sample.at(key).is_number())
        FailSource(std::string("\"") + key + "\" must be a number");
    return sample.at(key).get<double>();
}

// Takes the bytes from last to first so that the first ends up lowest: 44 AC 00 00 with width 4
// gives 0x0000AC44, or 44100. The result holds at most 4 bytes.
uint32_t ReadLe(const uint8_t* bytes, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Phase of each sample, in cycles, for the sample's kind.
std::vector<double> Phases(const json& sample, uint32_t count, double rate)
{
    std::vector<double> phases(count);
    double from = 0.0;
    double to = 0.0;
    if (sample.contains("tone"))
        from = to = Number(sample, "tone", 0.0, true);
    else
    {
        // Present whenever there is no "tone": AddSample has checked that exactly one kind is
        // given, and Generate deals with "noise" itself.
        const json& sweep = sample.at("sweep");
        if (!sweep.is_array() || sweep.size() != 2 || !sweep[0].is_number() || !sweep[1].is_number())
            FailSource("\"sweep\" must be [from, to] in Hz");
        from = sweep[0].get<double>();
        to = sweep[1].get<double>();
    }
    // Phase is summed step by step, not computed as frequency times time, so a sweep stays
    // continuous while its frequency changes. The first sample has phase 0.
    double phase = 0.0;
    for (uint32_t i = 0; i < count; ++i)
    {
        phases[i] = phase;
        // Dividing by count - 1 lets the last sample reach the end frequency: [200, 4000] over
        // 16000 samples is 200 at i = 0 and 4000 at i = 15999. A single sample would divide by
        // zero, so it takes the start frequency.
        double frequency = count > 1 ? from + (to - from) * i / (count - 1) : from;
        phase += frequency / rate;
    }
    return phases;
}

std::vector<int16_t> Generate(const json& sample, double& rate)
{
    rate = Number(sample, "rate", 0.0, true);
    const double seconds = Number(sample, "seconds", 0.0, true);
    const double amplitude = Number(sample, "amplitude", 0.5, false);
    const double fade = Number(sample, "fade", 0.0, false);
    // These limits also keep the count below small enough for 32 bits: 60 seconds at 48000 Hz is
    // 2880000 samples. A duration that rounds to zero samples passes here and is refused by
    // BankWriter::AddSample.
    if (rate < 1000.0 || rate > 48000.0 || seconds <= 0.0 || seconds > 60.0 || amplitude < 0.0 || amplitude > 1.0)
        FailSource("a generated sample needs a rate of 1000 to 48000 Hz, 0 to 60 seconds and an amplitude of 0 to 1");
    const uint32_t count = uint32_t(std::lround(seconds * rate));
    std::vector<double> values(count);
    if (sample.contains("noise"))
    {
        uint32_t state = sample.at("noise").get<uint32_t>();
        for (double& value : values)
        {
            // Unsigned wrap-around is part of the generator, so a seed gives the same noise each
            // time. The top 24 bits, divided by 2^23, span 0 to just under 2, which becomes -1 to
            // just under 1.
            state = state * 1664525u + 1013904223u;
            value = double(state >> 8) / double(1u << 23) - 1.0;
        }
    }
    else
    {
        std::vector<double> phases = Phases(sample, count, rate);
        for (uint32_t i = 0; i < count; ++i)
            values[i] = std::sin(2.0 * kPiDouble * phases[i]);
    }
    const double fadeSamples = fade * rate;
    std::vector<int16_t> pcm(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        double gain = amplitude;
        // The distance to the nearer end sets the gain: a fade of 0.01 at 32000 Hz is 320 samples,
        // so sample 0 is silent, sample 160 is at half and the last is silent again. A fade
        // shorter than one sample is skipped, which also avoids dividing by zero.
        if (fadeSamples >= 1.0)
            gain *= std::min(1.0, std::min(i, count - 1 - i) / fadeSamples);
        // Scaling by 32767 keeps both peaks within 16 bits; -32768 is not produced.
        pcm[i] = int16_t(std::lround(std::max(-1.0, std::min(1.0, values[i] * gain)) * 32767.0));
    }
    return pcm;
}

std::vector<int16_t> FromWav(const json& sample, const std::string& baseDir, double& rate)
{
    // An absolute "wav" path replaces baseDir under the rules of std::filesystem.
    const std::filesystem::path path = std::filesystem::path(baseDir) / sample.at("wav").get<std::string>();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        FailSource("cannot read " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm;
    uint32_t fileRate = 0;
    std::string error;
    if (!BankSource::ReadWav(bytes, pcm, fileRate, error))
        FailSource(path.string() + ": " + error);
    rate = fileRate;
    if (sample.contains("rate") && Number(sample, "rate", 0.0, true) != fileRate)
        FailSource(path.string() + " plays at " + std::to_string(fileRate) + " Hz, not at the \"rate\" given");
    return pcm;
}

void AddSample(const json& sample, const std::string& baseDir, BankWriter& writer)
{
    // contains() is false for anything but an object, so counting before the is_object test is
    // harmless.
    const int kinds = int(sample.contains("tone")) + int(sample.contains("sweep")) + int(sample.contains("noise")) +
                      int(sample.contains("wav"));
    if (!sample.is_object() || kinds != 1)
        FailSource("a sample is exactly one of \"tone\", \"sweep\", \"noise\" or \"wav\"");
    double rate = 0.0;
    std::vector<int16_t> pcm = sample.contains("wav") ? FromWav(sample, baseDir, rate) : Generate(sample, rate);
    bool loop = false;
    // Zeros stand for the whole sample when "loop" is true, as BankWriter::AddSample reads an end
    // of 0 as the sample's end.
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    if (sample.contains("loop"))
    {
        const json& value = sample.at("loop");
        if (value.is_boolean())
            loop = value.get<bool>();
        else if (value.is_array() && value.size() == 2)
        {
            loop = true;
            loopStart = value[0].get<uint32_t>();
            loopEnd = value[1].get<uint32_t>();
        }
        else
            FailSource("\"loop\" must be true, false or [start, end] in samples");
    }
    // The count of samples already added equals the zero-based list index of the one that failed.
    if (!writer.AddSample(pcm, float(rate), loop, loopStart, loopEnd))
        FailSource("sample " + std::to_string(writer.GetSampleCount()) + " is empty or its loop lies outside it");
}

} // namespace

bool BankSource::Build(const std::string& jsonText, const std::string& baseDir, BankWriter& writer, std::string& error)
{
    try
    {
        json source = json::parse(jsonText, nullptr, false);
        if (source.is_discarded())
            FailSource("not valid JSON");
        if (!source.is_object() || !source.contains("samples") || !source.at("samples").is_array())
            FailSource("a bank source needs a \"samples\" list");
        // Samples gather in a local writer, so a bad entry halfway leaves the caller's writer as
        // it was. On success the assignment replaces what that writer held.
        BankWriter built;
        for (const json& sample : source.at("samples"))
            AddSample(sample, baseDir, built);
        writer = built;
        return true;
    }
    catch (const SSourceError& failure)
    {
        error = failure.message;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
    }
    return false;
}

bool BankSource::ReadWav(const std::vector<uint8_t>& file, std::vector<int16_t>& pcm, uint32_t& rate,
                         std::string& error)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF WAVE file";
        return false;
    }
    // Zero also means that no format chunk has been read yet; a data chunk met before one is
    // stepped over.
    uint32_t channels = 0;
    size_t offset = 12;
    while (offset + 8 <= file.size())
    {
        const uint8_t* chunk = file.data() + offset;
        const size_t size = ReadLe(chunk + 4, 4);
        // The loop condition guarantees 8 bytes at offset, so the subtraction cannot wrap. A chunk
        // claiming more than the file holds ends the walk.
        if (size > file.size() - offset - 8)
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            // Counted from the chunk's start, the format tag is at 8 (1 is PCM), the channel count
            // at 10, the rate at 12 and the bits per sample at 22.
            if (ReadLe(chunk + 8, 2) != 1 || ReadLe(chunk + 22, 2) != 16)
            {
                error = "only 16-bit PCM WAV files are read";
                return false;
            }
            channels = ReadLe(chunk + 10, 2);
            rate = ReadLe(chunk + 12, 4);
            if (channels != 1 && channels != 2)
            {
                error = "only mono or stereo WAV files are read";
                return false;
            }
        }
        else if (std::memcmp(chunk, "data", 4) == 0 && channels)
        {
            // The division drops an incomplete last frame: 10 bytes of stereo give 2 frames.
            const size_t frames = size / (2 * channels);
            pcm.resize(frames);
            for (size_t i = 0; i < frames; ++i)
            {
                // Two channels can exceed 16 bits before halving: 30000 + 30000 is 60000, then
                // 30000 again.
                int32_t sum = 0;
                for (uint32_t c = 0; c < channels; ++c)
                    sum += int16_t(ReadLe(chunk + 8 + (i * channels + c) * 2, 2));
                // The cast keeps the division signed; with an unsigned divisor a negative sum
                // would turn into a large positive one.
                pcm[i] = int16_t(sum / int32_t(channels));
            }
            return true;
        }
        // RIFF chunks are padded to an even length that their size leaves out: a size of 5
        // advances 14 bytes.
        offset += 8 + size + (size & 1);
    }
    error = channels ? "no sample data" : "no format chunk before the data";
    return false;
}

} // namespace Tools
} // namespace Qorv
