#include "tools/lib/sound/AudWriter.h"

#include "platform/audio/DspAdpcm.h"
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

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kReadUnit = 32;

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

// One channel's data, padded with silence to whole read units.
std::vector<uint8_t> ChannelData(EAudFormat format, const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> data;
    if (format == EAudFormat::kAdpcm)
    {
        // Silent frames (predictor 0, scale 0, codes 0) decode to 0 whatever the history.
        data = EncodeAdpcm(pcm).data;
    }
    else
    {
        data.reserve(pcm.size() * 2);
        for (int16_t sample : pcm)
        {
            data.push_back(uint8_t(uint16_t(sample) >> 8));
            data.push_back(uint8_t(sample));
        }
    }
    data.resize((data.size() + kReadUnit - 1) / kReadUnit * kReadUnit, 0);
    return data;
}

struct SSourceError
{
    std::string message;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw SSourceError{message};
}

std::vector<int16_t> Channel(const json& channel, const std::string& baseDir)
{
    if (!channel.is_object() || int(channel.contains("tone")) + int(channel.contains("wav")) != 1)
        Fail("a channel is exactly one of \"tone\" or \"wav\"");
    if (channel.contains("wav"))
    {
        const std::filesystem::path path = std::filesystem::path(baseDir) / channel.at("wav").get<std::string>();
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Fail("cannot read " + path.string());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> pcm;
        uint32_t rate = 0;
        std::string error;
        if (!BankSource::ReadWav(bytes, pcm, rate, error))
            Fail(path.string() + ": " + error);
        if (rate != kAudRate)
            Fail(path.string() + " plays at " + std::to_string(rate) + " Hz; streams play at 32000 Hz");
        return pcm;
    }
    const double frequency = channel.at("tone").get<double>();
    const double seconds = channel.value("seconds", 0.0);
    const double amplitude = channel.value("amplitude", 0.5);
    if (!(frequency > 0.0 && frequency < kAudRate / 2) || !(seconds > 0.0 && seconds <= 600.0) ||
        !(amplitude >= 0.0 && amplitude <= 1.0))
        Fail("a tone needs a frequency below 16000 Hz, 0 to 600 \"seconds\" and an \"amplitude\" of 0 to 1");
    const uint32_t count = uint32_t(std::lround(seconds * kAudRate));
    std::vector<int16_t> pcm(count);
    for (uint32_t i = 0; i < count; ++i)
        pcm[i] = int16_t(std::lround(std::sin(2.0 * kPi * frequency * i / kAudRate) * amplitude * 32767.0));
    return pcm;
}

} // namespace

bool AudWriter::Write(EAudFormat format, const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                      std::vector<uint8_t>& out, uint32_t rate)
{
    if (left.empty() || (!right.empty() && right.size() != left.size()))
        return false;
    const std::vector<uint8_t> leftData = ChannelData(format, left);
    const std::vector<uint8_t> rightData = right.empty() ? std::vector<uint8_t>() : ChannelData(format, right);
    std::vector<uint8_t> file;
    if (format == EAudFormat::kAdpcm)
    {
        file.assign(kAudHeaderSize, 0);
        Put32(file, 0, uint32_t(left.size()));
        Put32(file, 8, rate);
        const int16_t* coefficients = AdpcmCoefficients();
        for (uint32_t i = 0; i < Audio::kAdpcmCoefficientCount; ++i)
            Put16(file, 0x1C + 2 * i, uint16_t(coefficients[i]));
        Put16(file, 0x3E, leftData[0]); // the first frame's header; histories 0
    }
    if (rightData.empty())
    {
        file.insert(file.end(), leftData.begin(), leftData.end());
    }
    else
    {
        for (size_t at = 0; at < leftData.size(); at += kAudBlockSize)
        {
            const size_t size = std::min<size_t>(kAudBlockSize, leftData.size() - at);
            file.insert(file.end(), leftData.begin() + at, leftData.begin() + at + size);
            file.insert(file.end(), rightData.begin() + at, rightData.begin() + at + size);
        }
    }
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
            Fail("a stream source needs \"channels\"");
        const std::string format = source.value("format", std::string("adpcm"));
        if (format != "adpcm" && format != "pcm16")
            Fail("\"format\" is \"adpcm\" or \"pcm16\"");
        const json& channels = source.at("channels");
        if (channels.size() != 1 && channels.size() != 2)
            Fail("a stream has one or two channels");
        const std::vector<int16_t> left = Channel(channels[0], baseDir);
        const std::vector<int16_t> right =
            channels.size() == 2 ? Channel(channels[1], baseDir) : std::vector<int16_t>();
        if (!Write(format == "adpcm" ? EAudFormat::kAdpcm : EAudFormat::kPcm16, left, right, out))
            Fail("the channels of a stream must be equally long and not empty");
        return true;
    }
    catch (const SSourceError& e)
    {
        error = e.message;
    }
    catch (const json::exception& e)
    {
        error = e.what();
    }
    return false;
}

} // namespace Tools
} // namespace Qorv
