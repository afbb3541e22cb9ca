/*
 * Builds sound banks from JSON sources and checks them by decoding the finished bytes, not by
 * asking the builder what it meant to write. Samples() turns a BankWriter's index table and image
 * back into rates, flags, nibble positions and PCM, and SignChanges() then gives the pitch of a
 * tone from its zero crossings. The demo bank, generated waves and WAV input go through this path.
 * Other tests feed in bad sources, which must leave the writer empty, and run the whole disc build
 * in a scratch folder to see which language folders receive a bank.
 */
#include "tools/lib/sound/BankSource.h"

#include "engine/sound/Bank.h"
#include "platform/audio/DspAdpcm.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/disc/DiscBuilder.h"
#include "tools/lib/sound/BankWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>

using namespace Qorv::Tools;
namespace fs = std::filesystem;

namespace {

// Reads a big-endian word; the caller keeps at + 3 inside the bytes. The casts come before the
// shifts because a byte promoted to int and shifted by 24 could reach the sign bit.
uint32_t BigU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// One sample as recovered from the finished bank. The positions in info are nibble addresses in
// the ADPCM data, not sample numbers, so the tests convert with AdpcmNibbleOfSample before
// comparing.
struct SBuiltSample
{
    float rate;
    uint32_t flags;
    Qorv::Sound::SampleInfo info;
    std::vector<int16_t> decoded; // start to end
};

// Reads the bank back the way a voice would: table, header, then the frames.
std::vector<SBuiltSample> Samples(const BankWriter& writer)
{
    // The table gives, for each sample, the offset of its block in the image, its rate and its
    // flags. The block begins with four position words and 16 coefficients, and the frames are
    // found through BankSampleDataOffset.
    const std::vector<uint8_t> table = writer.BuildIndexTable();
    const std::vector<uint8_t> image = writer.BuildImage();
    std::vector<SBuiltSample> samples;
    for (size_t at = 0; at < table.size(); at += Qorv::Sound::kBankIndexEntrySize)
    {
        SBuiltSample sample;
        const uint32_t block = BigU32(table, at);
        const uint32_t rate = BigU32(table, at + 4);
        // The rate is stored as the bits of a float, not as an integer. Copying the bytes over
        // keeps the bit pattern, where a plain assignment would convert the number.
        std::memcpy(&sample.rate, &rate, 4);
        sample.flags = BigU32(table, at + 12);
        sample.info = {BigU32(image, block), BigU32(image, block + 4), BigU32(image, block + 8),
                       BigU32(image, block + 12)};
        // Declared inside the loop so that no history runs over from one sample into the next:
        // each has to decode correctly on its own.
        Qorv::Audio::AdpcmState state;
        // The 16 coefficients follow the four position words, two bytes each with the high byte
        // first. The cast to int16_t restores the sign of the negative ones.
        for (int i = 0; i < 16; ++i)
            state.maCoefficients[i] = int16_t(image[block + 16 + 2 * i] << 8 | image[block + 17 + 2 * i]);
        const uint8_t* data = &image[Qorv::Sound::BankSampleDataOffset(block)];
        // muEnd is inclusive: it addresses the last sample itself. The loop therefore decodes one
        // pass from start to end and never jumps back, even for a looping sample.
        for (uint32_t nibble = sample.info.muStart; nibble <= sample.info.muEnd;
             nibble = Qorv::Audio::NextAdpcmNibble(nibble))
            sample.decoded.push_back(Qorv::Audio::DecodeAdpcmAt(data, nibble, state));
        samples.push_back(sample);
    }
    return samples;
}

// A tone crosses zero twice per cycle, so the count is about 2 * frequency * seconds: 1 kHz for
// 0.15 s gives 300. Zero counts as positive, and an empty vector gives 0. The callers allow a
// difference of 2 for crossings that fall at the ends.
int SignChanges(const std::vector<int16_t>& pcm)
{
    int changes = 0;
    for (size_t i = 1; i < pcm.size(); ++i)
        changes += (pcm[i - 1] < 0) != (pcm[i] < 0);
    return changes;
}

// Builds a minimal WAV file in memory. The bits value goes into the header only; the data is
// written as 16-bit samples whatever it says, which is enough for a header that the reader has to
// refuse.
std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    auto le = [&out](uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    le(uint32_t(36 + 2 * samples.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The fmt chunk: 16 bytes long, format 1 for PCM, channels, rate, bytes per second, bytes per
    // sample frame and bits. Stereo at 11025 Hz gives 44100 bytes per second and 4 per frame.
    le(16, 4), le(1, 2), le(channels, 2), le(rate, 4), le(rate * channels * 2, 4), le(channels * 2, 2), le(bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le(uint32_t(2 * samples.size()), 4);
    for (int16_t sample : samples)
        le(uint16_t(sample), 2);
    return out;
}

fs::path ScratchDir(const char* name)
{
    // Per process: runs of the suite in other checkouts share the temp directory.
    fs::path root = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    // Tests remove their folder as the last step, so one stopped by a failed ASSERT leaves it
    // behind. Clearing first keeps such leftovers out of a later process that gets the same id.
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

} // namespace

// Samples are addressed by their position in the source, so the indexes below tie each sound to
// its slot: inserting or reordering entries in the demo source breaks these checks. Each slot is
// recognised by length, loop flag and pitch together, since several share one or two of these.
TEST(BankSource, DemoBankHasItsOneShotsAndSeamlessLoops)
{
    const fs::path source =
        fs::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/disc/AUDIO/VBK/Demo.vbk.json";
    std::ifstream in(source);
    ASSERT_TRUE(in) << source;
    BankWriter writer;
    std::string error;
    ASSERT_TRUE(BankSource::Build(std::string(std::istreambuf_iterator<char>(in), {}), ".", writer, error)) << error;
    std::vector<SBuiltSample> samples = Samples(writer);
    // Has to be an ASSERT, because the fixed indexes below would read past the end of a shorter
    // bank. Slots 29, 30 and those from 33 on are covered by this count alone.
    ASSERT_EQ(60u, samples.size());

    const SBuiltSample& blip = samples[0];
    EXPECT_EQ(22050.0f, blip.rate);
    EXPECT_EQ(0u, blip.flags);
    // 22050 * 0.15 is 3307.5, so the length is rounded up and not cut off.
    EXPECT_EQ(3308u, blip.decoded.size());          // 0.15 s
    EXPECT_NEAR(300, SignChanges(blip.decoded), 2); // 1 kHz: two per cycle

    const SBuiltSample& hum = samples[1];
    EXPECT_EQ(32000.0f, hum.rate);
    EXPECT_EQ(Qorv::Sound::kBankSampleFlagLoop, hum.flags);
    EXPECT_EQ(32000u, hum.decoded.size());
    // The loop spans the whole sample, start to end, so its seam lies between the last and the
    // first decoded sample.
    EXPECT_EQ(hum.info.muStart, hum.info.muLoopStart);
    EXPECT_EQ(hum.info.muEnd, hum.info.muLoopEnd);
    EXPECT_NEAR(440, SignChanges(hum.decoded), 2);
    // 220 whole cycles: the step over the loop is an ordinary step of the tone.
    EXPECT_LT(std::abs(hum.decoded.front() - hum.decoded.back()), 600);

    const SBuiltSample& tick = samples[2];
    EXPECT_EQ(32000.0f, tick.rate);
    EXPECT_EQ(0u, tick.flags);
    EXPECT_EQ(1600u, tick.decoded.size());          // 0.05 s
    EXPECT_NEAR(200, SignChanges(tick.decoded), 2); // 2 kHz

    const SBuiltSample& thud = samples[3];
    EXPECT_EQ(22050.0f, thud.rate);
    EXPECT_EQ(0u, thud.flags);
    EXPECT_EQ(2205u, thud.decoded.size());         // 0.1 s
    EXPECT_NEAR(60, SignChanges(thud.decoded), 2); // 300 Hz

    const SBuiltSample& crack = samples[4];
    EXPECT_EQ(32000.0f, crack.rate);
    EXPECT_EQ(0u, crack.flags);
    // The tick, this crack, the kill tick and the gunshot all have 1600 samples at 32000 Hz; only
    // their counts of 200, 500, 300 and 400 tell them apart.
    EXPECT_EQ(1600u, crack.decoded.size());          // 0.05 s
    EXPECT_NEAR(500, SignChanges(crack.decoded), 2); // 5 kHz

    const SBuiltSample& jetpack = samples[5];
    EXPECT_EQ(32000.0f, jetpack.rate);
    EXPECT_EQ(Qorv::Sound::kBankSampleFlagLoop, jetpack.flags);
    EXPECT_EQ(32000u, jetpack.decoded.size());
    EXPECT_NEAR(300, SignChanges(jetpack.decoded), 2); // 150 Hz
    // 150 whole cycles: the loop runs on without a click.
    EXPECT_LT(std::abs(jetpack.decoded.front() - jetpack.decoded.back()), 600);

    const SBuiltSample& hop = samples[6];
    EXPECT_EQ(0u, hop.flags);
    EXPECT_EQ(2560u, hop.decoded.size());          // 0.08 s
    EXPECT_NEAR(240, SignChanges(hop.decoded), 2); // 1.5 kHz

    const SBuiltSample& thump = samples[7];
    EXPECT_EQ(22050.0f, thump.rate);
    EXPECT_EQ(0u, thump.flags);
    EXPECT_EQ(2205u, thump.decoded.size());         // 0.1 s
    EXPECT_NEAR(20, SignChanges(thump.decoded), 2); // 100 Hz

    const SBuiltSample& step = samples[8];
    EXPECT_EQ(32000.0f, step.rate);
    EXPECT_EQ(0u, step.flags);
    EXPECT_EQ(640u, step.decoded.size());           // 0.02 s
    EXPECT_NEAR(140, SignChanges(step.decoded), 2); // 3.5 kHz

    const SBuiltSample& pew = samples[9];
    EXPECT_EQ(32000.0f, pew.rate);
    EXPECT_EQ(0u, pew.flags);
    EXPECT_EQ(2560u, pew.decoded.size());          // 0.08 s
    // The hop has the same 2560 samples, so a swap of the two would show only in the counts, 240
    // there and 192 here.
    EXPECT_NEAR(192, SignChanges(pew.decoded), 2); // 1.2 kHz

    // The psychokinesis, zapper, brain-battle, abduction-ray tether and drain,
    // death-ray beam, electro-cone firing and heat-beam loops: whole cycles in
    // a second, so the step over the loop is no larger than the tone's own steps.
    for (const auto& [index, hertz] :
         {std::pair<size_t, int>{10, 280}, std::pair<size_t, int>{11, 370}, std::pair<size_t, int>{15, 880},
          std::pair<size_t, int>{17, 590}, std::pair<size_t, int>{18, 1350}, std::pair<size_t, int>{19, 520},
          std::pair<size_t, int>{21, 2100}, std::pair<size_t, int>{22, 1650}})
    {
        const SBuiltSample& loop = samples[index];
        EXPECT_EQ(32000.0f, loop.rate) << hertz;
        EXPECT_EQ(Qorv::Sound::kBankSampleFlagLoop, loop.flags) << hertz;
        EXPECT_EQ(32000u, loop.decoded.size()) << hertz;
        // The sample lasts exactly one second, so the count is simply twice the frequency.
        EXPECT_NEAR(2 * hertz, SignChanges(loop.decoded), 2) << hertz;
        // The limit is measured on the tone itself because the pitches differ so much: from one
        // sample to the next a 280 Hz sine moves by up to about 5% of its amplitude, a 2100 Hz one
        // by up to about 41%. The extra 50 leaves room for coding error at the seam.
        int largestStep = 0;
        for (size_t i = 1; i < loop.decoded.size(); ++i)
            largestStep = std::max(largestStep, std::abs(loop.decoded[i] - loop.decoded[i - 1]));
        EXPECT_LE(std::abs(loop.decoded.front() - loop.decoded.back()), largestStep + 50) << hertz;
    }

    // The ion bolt's pulse: a short 1.8 kHz tone no other sample uses.
    const SBuiltSample& pulse = samples[12];
    EXPECT_EQ(32000.0f, pulse.rate);
    EXPECT_EQ(0u, pulse.flags);
    EXPECT_EQ(1920u, pulse.decoded.size());          // 0.06 s
    EXPECT_NEAR(216, SignChanges(pulse.decoded), 2); // 1.8 kHz

    // The shells' warning, a second of 740 Hz, and the launcher's short 4.2 kHz.
    const SBuiltSample& warn = samples[13];
    EXPECT_EQ(32000.0f, warn.rate);
    // A full second long like the loops above, but without the loop flag: it must play once and
    // end.
    EXPECT_EQ(0u, warn.flags);
    EXPECT_EQ(32000u, warn.decoded.size());
    EXPECT_NEAR(1480, SignChanges(warn.decoded), 2);
    const SBuiltSample& launch = samples[14];
    EXPECT_EQ(32000.0f, launch.rate);
    EXPECT_EQ(0u, launch.flags);
    EXPECT_EQ(1920u, launch.decoded.size());          // 0.06 s
    EXPECT_NEAR(504, SignChanges(launch.decoded), 2); // 4.2 kHz

    // The brain battle's kill tick: 3 kHz for a twentieth of a second.
    const SBuiltSample& kill = samples[16];
    EXPECT_EQ(32000.0f, kill.rate);
    EXPECT_EQ(0u, kill.flags);
    EXPECT_EQ(1600u, kill.decoded.size());          // 0.05 s
    EXPECT_NEAR(300, SignChanges(kill.decoded), 2); // 3 kHz

    // The electro cone's zap: 2.5 kHz for six hundredths of a second.
    const SBuiltSample& zap = samples[20];
    EXPECT_EQ(32000.0f, zap.rate);
    EXPECT_EQ(0u, zap.flags);
    EXPECT_EQ(1920u, zap.decoded.size());          // 0.06 s
    // The kill tick also counts 300. The length separates them, 1920 samples here against 1600
    // there.
    EXPECT_NEAR(300, SignChanges(zap.decoded), 2); // 2.5 kHz

    // The humans' footstep pat, 2.3 kHz for a fiftieth of a second, and the
    // civilians' scream, 1.45 kHz for 0.3 s.
    const SBuiltSample& pat = samples[23];
    EXPECT_EQ(32000.0f, pat.rate);
    EXPECT_EQ(0u, pat.flags);
    EXPECT_EQ(640u, pat.decoded.size());          // 0.02 s
    EXPECT_NEAR(92, SignChanges(pat.decoded), 2); // 2.3 kHz
    const SBuiltSample& scream = samples[24];
    EXPECT_EQ(32000.0f, scream.rate);
    EXPECT_EQ(0u, scream.flags);
    EXPECT_EQ(9600u, scream.decoded.size());          // 0.3 s
    EXPECT_NEAR(870, SignChanges(scream.decoded), 2); // 1.45 kHz

    // The objectives' update chime, 4.5 kHz for a tenth of a second.
    const SBuiltSample& chime = samples[25];
    EXPECT_EQ(32000.0f, chime.rate);
    EXPECT_EQ(0u, chime.flags);
    EXPECT_EQ(3200u, chime.decoded.size());          // 0.1 s
    EXPECT_NEAR(900, SignChanges(chime.decoded), 2); // 4.5 kHz

    // The soldiers' gunshot, 4 kHz for a twentieth of a second.
    const SBuiltSample& bang = samples[26];
    EXPECT_EQ(32000.0f, bang.rate);
    EXPECT_EQ(0u, bang.flags);
    EXPECT_EQ(1600u, bang.decoded.size());          // 0.05 s
    EXPECT_NEAR(400, SignChanges(bang.decoded), 2); // 4 kHz

    // The heat level's rise and drop, 2.75 kHz and 800 Hz for a fifth of a second.
    const SBuiltSample& rise = samples[27];
    const SBuiltSample& fall = samples[28];
    for (const SBuiltSample* sample : {&rise, &fall})
    {
        EXPECT_EQ(32000.0f, sample->rate);
        EXPECT_EQ(0u, sample->flags);
        EXPECT_EQ(6400u, sample->decoded.size()); // 0.2 s
    }
    // Rise and fall agree in rate, flags and length, so these two counts are what fixes their
    // order: 2 * 2750 * 0.2 is 1100 and 2 * 800 * 0.2 is 320.
    EXPECT_NEAR(1100, SignChanges(rise.decoded), 2); // 2.75 kHz
    EXPECT_NEAR(320, SignChanges(fall.decoded), 2);  // 800 Hz

    // The Versus beacon's capture, 1.1 kHz for a quarter of a second.
    const SBuiltSample& capture = samples[31];
    EXPECT_EQ(32000.0f, capture.rate);
    EXPECT_EQ(0u, capture.flags);
    EXPECT_EQ(8000u, capture.decoded.size());         // 0.25 s
    EXPECT_NEAR(550, SignChanges(capture.decoded), 2); // 1.1 kHz

    // The cabs' horn, 450 Hz for 0.3 s.
    const SBuiltSample& honk = samples[32];
    EXPECT_EQ(32000.0f, honk.rate);
    EXPECT_EQ(0u, honk.flags);
    EXPECT_EQ(9600u, honk.decoded.size());          // 0.3 s
    EXPECT_NEAR(270, SignChanges(honk.decoded), 2); // 450 Hz
}

TEST(BankSource, GeneratedKindsAndLoopsReachTheWriter)
{
    // Covers the two generated kinds that the other tests build no valid sample from, a loop given
    // as a range, and a loop given as false. The noise has 400 samples, so its loop ends well
    // before the generated data does.
    const char* json = R"({ "samples": [
        { "sweep": [100, 3000], "rate": 16000, "seconds": 0.1, "amplitude": 1, "fade": 0.01 },
        { "noise": 9, "rate": 8000, "seconds": 0.05, "loop": [14, 300] },
        { "tone": 500, "rate": 8000, "seconds": 0.05, "loop": false } ] })";
    BankWriter writer;
    std::string error;
    ASSERT_TRUE(BankSource::Build(json, ".", writer, error)) << error;
    std::vector<SBuiltSample> samples = Samples(writer);
    ASSERT_EQ(3u, samples.size());

    const SBuiltSample& sweep = samples[0];
    EXPECT_EQ(1600u, sweep.decoded.size());
    EXPECT_LT(std::abs(sweep.decoded.front()), 50); // faded in
    EXPECT_LT(std::abs(sweep.decoded.back()), 50);  // and out
    // The frequency rises: the second half changes sign far more often.
    std::vector<int16_t> first(sweep.decoded.begin(), sweep.decoded.begin() + 800);
    std::vector<int16_t> second(sweep.decoded.begin() + 800, sweep.decoded.end());
    // If the pitch rises evenly, the first half averages 825 Hz and the second 2275 Hz, about 82
    // against 227 sign changes in 0.05 s each; a factor of 2 leaves a margin.
    EXPECT_GT(SignChanges(second), 2 * SignChanges(first));

    const SBuiltSample& noise = samples[1];
    EXPECT_EQ(Qorv::Sound::kBankSampleFlagLoop, noise.flags);
    EXPECT_EQ(Qorv::Audio::AdpcmNibbleOfSample(14), noise.info.muLoopStart);
    // The end of a loop range is exclusive, so 300 makes sample 299 the last one played. The
    // sample's own end moves there too, which leaves samples 300 to 399 out of the decode.
    EXPECT_EQ(Qorv::Audio::AdpcmNibbleOfSample(299), noise.info.muLoopEnd);
    EXPECT_EQ(noise.info.muLoopEnd, noise.info.muEnd);
    EXPECT_GT(SignChanges(noise.decoded), 60);
    // An explicit false is valid and means the same as no loop at all, unlike the string in the
    // bad sources below.
    EXPECT_EQ(0u, samples[2].flags);
}

TEST(BankSource, WavFilesAreReadMixedDownAtTheirOwnRate)
{
    const fs::path root = ScratchDir("qorv-banksource-wav-");
    // Four stereo pairs, each averaged to one value. The second sums to -65536, which 16 bits
    // can't hold, so the mix needs wider arithmetic; 7 and 8 give 7 because the half is dropped.
    std::vector<uint8_t> stereo = Wav(2, 11025, 16, {1000, 3000, -32768, -32768, 7, 8, 100, -100});
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before Build opens it.
    std::ofstream(root / "s.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(stereo.size()));
    std::vector<int16_t> pcm;
    uint32_t rate = 0;
    std::string error;
    ASSERT_TRUE(BankSource::ReadWav(stereo, pcm, rate, error)) << error;
    EXPECT_EQ(11025u, rate);
    EXPECT_EQ((std::vector<int16_t>{2000, -32768, 7, 0}), pcm);

    BankWriter writer;
    // The source names no rate, so the 11025 checked below can come only from the WAV header. The
    // path s.wav is resolved against the folder passed here.
    ASSERT_TRUE(BankSource::Build(R"({ "samples": [ { "wav": "s.wav" } ] })", root.string(), writer, error)) << error;
    EXPECT_EQ(11025.0f, Samples(writer)[0].rate);

    // The third file stops after 40 bytes, right behind the data tag and before that chunk's size.
    // The fourth has the RIFF tag and nothing after it, which must fail without reading further.
    const struct
    {
        std::vector<uint8_t> file;
        const char* messagePart;
    } bad[] = {
        {Wav(1, 8000, 8, {1, 2}), "16-bit"},
        {Wav(3, 8000, 16, {1, 2, 3}), "mono or stereo"},
        {std::vector<uint8_t>(stereo.begin(), stereo.begin() + 40), "no sample data"},
        {{'R', 'I', 'F', 'F'}, "RIFF"},
    };
    for (const auto& c : bad)
    {
        // The message is cleared because the string is shared by all cases; otherwise a case that
        // set none could pass on the text of the one before.
        error.clear();
        EXPECT_FALSE(BankSource::ReadWav(c.file, pcm, rate, error)) << c.messagePart;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
    }
    fs::remove_all(root);
}

TEST(BankSource, BadSourcesFailWithAMessageAndAddNothing)
{
    // Each source breaks one rule, and the message has to contain the given part. The range [10,
    // 8001] is one past what is allowed: 8000 Hz for 1 s makes 8000 samples, and the exclusive end
    // may be at most 8000.
    const struct
    {
        const char* json;
        const char* messagePart;
    } cases[] = {
        {"[", "JSON"},
        {R"({ "sample": [] })", "\"samples\""},
        {R"({ "samples": [ { "rate": 8000, "seconds": 1 } ] })", "exactly one"},
        {R"({ "samples": [ { "tone": 1, "noise": 1, "rate": 8000, "seconds": 1 } ] })", "exactly one"},
        {R"({ "samples": [ { "tone": 440, "seconds": 1 } ] })", "\"rate\""},
        {R"({ "samples": [ { "tone": 440, "rate": 8000, "seconds": 0 } ] })", "60 seconds"},
        {R"({ "samples": [ { "tone": 440, "rate": 8000, "seconds": 1, "amplitude": 2 } ] })", "amplitude"},
        {R"({ "samples": [ { "tone": 440, "rate": 8000, "seconds": 1, "loop": [10, 8001] } ] })", "loop"},
        {R"({ "samples": [ { "tone": 440, "rate": 8000, "seconds": 1, "loop": "yes" } ] })", "loop"},
        {R"({ "samples": [ { "sweep": [1], "rate": 8000, "seconds": 1 } ] })", "sweep"},
        {R"({ "samples": [ { "wav": "no-such-file.wav" } ] })", "cannot read"},
    };
    for (const auto& c : cases)
    {
        BankWriter writer;
        std::string error;
        EXPECT_FALSE(BankSource::Build(c.json, ".", writer, error)) << c.json;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.json << " gave: " << error;
        // A rejected source must not leave a partly filled bank in the writer.
        EXPECT_EQ(0u, writer.GetSampleCount()) << c.json;
    }
}

TEST(BankSource, DiscBuilderWritesABankIntoEveryLanguageFolder)
{
    const fs::path root = ScratchDir("qorv-banksource-disc-");
    fs::create_directories(root / "src/AUDIO/VBK/FRE");
    // Lists BRI and FRE only. ENG is left out on purpose of the list, yet the loop below expects a
    // folder for it as well.
    std::ofstream(root / "src/languages.dat") << "BRI|FRE\n";
    const char* json = R"({ "samples": [ { "tone": 440, "rate": 8000, "seconds": 0.01 } ] })";
    std::ofstream(root / "src/AUDIO/VBK/All.vbk.json") << json;
    // A source already inside a language folder belongs to that language alone, while All.vbk.json
    // one level up is shared by the languages.
    std::ofstream(root / "src/AUDIO/VBK/FRE/Own.vbk.json") << json;
    std::string error;
    ASSERT_TRUE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error)) << error;

    BankWriter writer;
    // Built directly from the same JSON as the reference, so the files on the disc can be compared
    // byte for byte.
    ASSERT_TRUE(BankSource::Build(json, ".", writer, error));
    for (const char* language : {"ENG", "BRI", "FRE"})
    {
        std::ifstream built(root / "disc/AUDIO/VBK" / language / "All.vbk", std::ios::binary);
        // A file that could not be opened reads as an empty vector, which differs from the image,
        // so its absence fails here too.
        EXPECT_EQ(writer.BuildImage(), std::vector<uint8_t>(std::istreambuf_iterator<char>(built), {})) << language;
        EXPECT_EQ(std::string(language) == "FRE", fs::exists(root / "disc/AUDIO/VBK" / language / "Own.vbk"))
            << language;
    }
    // The shared bank must not also appear beside the language folders, and the FRE bank must not
    // be placed in a second FRE folder inside its own.
    EXPECT_FALSE(fs::exists(root / "disc/AUDIO/VBK/All.vbk"));
    EXPECT_FALSE(fs::exists(root / "disc/AUDIO/VBK/FRE/FRE/Own.vbk"));

    // Added only now, so that the first build succeeds. An entry with no kind makes the second
    // build fail, and the error has to name the source file, since a disc can hold many.
    std::ofstream(root / "src/AUDIO/VBK/Bad.vbk.json") << R"({ "samples": [ {} ] })";
    EXPECT_FALSE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error));
    EXPECT_NE(error.find("Bad.vbk.json"), std::string::npos) << error;
    fs::remove_all(root);
}
