// The shell data payload: record layouts to the byte, the writers' round
// trips, each bank's rule for repeated keys, and the reads that must fail.
#include "engine/shell/ShellData.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/shell/ShellDataHandler.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Qorv::Tools::ShellData;
using Qorv::Shell::Chunk;

// Keeps a buffer and the stream opened on it together, so the bytes live as long as the stream
// that points at them. The payload is big-endian, which has to be set before the first read.
struct SStream
{
    explicit SStream(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
        stream.SetDataByteOrder(Qorv::SerialData::kBigEndian);
    }
    std::vector<uint8_t> bytes;
    Qorv::MemSerialData stream;
};

// Room for what a record writer writes; trimmed to the written length.
template <class T>
std::vector<uint8_t> written(const T& record)
{
    std::vector<uint8_t> bytes(4096);
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
    stream.SetDataByteOrder(Qorv::SerialData::kBigEndian);
    EXPECT_EQ(1, record.Write(stream));
    // The position after writing is the length of the record, so a comparison also catches bytes
    // that are missing or left over.
    bytes.resize(stream.GetPosition());
    return bytes;
}

class ShellDataTest : public QorvTest::ShellTest
{};

TEST_F(ShellDataTest, DrawInfoKeepsItsColourBytesBeforePriorityAndSubLayer)
{
    // A record takes 28 bytes. The scale sits at offset 8, the four colour bytes at 20 to 23, and
    // the 16-bit priority and sub-layer at 24 and 26. In the tail 0x80 is alpha 128, and the last
    // two pairs are 2 and 1.
    std::vector<uint8_t> bytes(28, 0);
    const uint8_t tail[8] = {0xFF, 0x00, 0x00, 0x80, 0x00, 0x02, 0x00, 0x01};
    std::memcpy(&bytes[20], tail, 8);
    bytes[8] = 0x3F, bytes[9] = 0x80; // scale x 1.0
    SStream in(bytes);
    Qorv::Shell::DrawInfo di;
    ASSERT_EQ(1, di.Read(in.stream));
    EXPECT_EQ(255, di.muRed);
    EXPECT_EQ(0, di.muGreen);
    EXPECT_EQ(0, di.muBlue);
    EXPECT_EQ(128, di.muAlpha);
    EXPECT_EQ(2, di.muPriority);
    EXPECT_EQ(1, di.muSubLayer);
    EXPECT_FLOAT_EQ(1.0f, di.mfScaleX);
    // Writing the record back must give the same bytes, which ties the writer to the order the
    // reader has just shown.
    EXPECT_EQ(bytes, written(di));
}

TEST_F(ShellDataTest, AnEmptyFrameIsNineBytesAndReadsWhole)
{
    const std::vector<uint8_t> bytes = WriteFrame(SFrame());
    // One byte says that there is no dictionary, and two counts of four bytes are both zero: 1 + 4
    // + 4 = 9.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}), bytes);
    SStream in(bytes);
    Qorv::Shell::Frame frame;
    ASSERT_EQ(1, frame.Read(in.stream));
    EXPECT_EQ(9u, in.stream.GetPosition());
    EXPECT_EQ(0u, frame.GetObjectCount());
    // The reader must not leave its frame behind as the current one in the shared shell state,
    // where a later read would find it.
    EXPECT_EQ(nullptr, Qorv::Shell::ShellState::GetCurrentFrame());
}

TEST_F(ShellDataTest, TypeDataWritersEmitWhatTheirReadersTake)
{
    Qorv::Shell::TextData text; // no tag
    text.muAlignment = 2;
    text.muLineHeight = 20;
    text.muWrapWidth = 300;
    const std::vector<uint8_t> bytes = written(text);
    // Two bytes hold the tag's length, here 0, one the alignment, two the line height and two the
    // wrap width: 300 is 0x012C.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 2, 0, 20, 0x01, 0x2C}), bytes);
    SStream in(bytes);
    Qorv::Shell::TextData back;
    ASSERT_EQ(1, back.Read(in.stream));
    // A length of 0 comes back as a null tag and not as an empty string. The record reader accepts
    // that; a text without a tag is refused when a whole chunk is loaded.
    EXPECT_EQ(nullptr, back.mpTag);
    EXPECT_EQ(300, back.muWrapWidth);

    Qorv::Shell::ImageData image;
    image.muFlags = 6;
    image.muImageId = 0x1234;
    EXPECT_EQ((std::vector<uint8_t>{0, 6, 0x12, 0x34}), written(image));

    // A command's arguments are offsets into its text; its name is at 0.
    Qorv::Shell::Command command;
    const char* args[] = {"Main"};
    ASSERT_TRUE(command.Set("gotopage", 1, args));
    // The text is "gotopage" and "Main" with their terminators, 9 + 5 = 14 bytes, and that length
    // comes first. After the text follow the argument count 1 and the offset 9, where "Main"
    // begins.
    const std::vector<uint8_t> expected = {0,   0,   0,   14,  'g', 'o', 't', 'o', 'p', 'a', 'g', 'e', 0,
                                           'M', 'a', 'i', 'n', 0,   0,   0,   0,   1,   0,   0,   0,   9};
    EXPECT_EQ(expected, written(command));
}

TEST_F(ShellDataTest, BanksKeepTheirOwnRuleForRepeatedKeys)
{
    // A dictionary keeps a repeated key's last value.
    // (Written by hand: a dictionary in memory holds a key once.)
    const std::vector<uint8_t> twice = {1, 0, 0,   0,   2,   0,   0, 0, 4, 'l', 'o', 'o', 'p', 0, 0, 0, 1, '1', 0, 0,
                                        0, 4, 'l', 'o', 'o', 'p', 0, 0, 0, 1,   '0', 0,   0,   0, 0, 0, 0, 0,   0};
    SStream dictionaryIn(twice);
    Qorv::Shell::Frame read;
    ASSERT_EQ(1, read.Read(dictionaryIn.stream));
    EXPECT_STREQ("0", read.GetVariable("loop", "x"));
    EXPECT_EQ(1u, read.GetDictionary()->GetCount());
    // Both entries are consumed although one remains, so the fields after the dictionary are read
    // from the right place.
    EXPECT_EQ(twice.size(), dictionaryIn.stream.GetPosition());

    // Command banks: the first of an event name wins, and a bank written back
    // comes out in reverse file order.
    const std::vector<SEvent> events = {
        {"ACCEPT", {{"lua", {"first"}}}}, {"UP", {}}, {"ACCEPT", {{"lua", {"second"}}}}};
    const std::vector<uint8_t> bytes = WriteCommandBank(events);
    SStream bankIn(bytes);
    Qorv::Shell::CommandBank bank;
    ASSERT_EQ(1, bank.Read(bankIn.stream));
    EXPECT_STREQ("first", bank.Find("ACCEPT")->GetCommands()->GetArgs()[0]);
    EXPECT_EQ(nullptr, bank.Find("accept")) << "event names are case-sensitive";
    // The second "ACCEPT" cannot be found by name, but it stays in the bank and is written out
    // with the others.
    EXPECT_EQ(WriteCommandBank({events[2], events[1], events[0]}), written(bank));

    // Images: the first entry of an id wins; frame arrays: the last; pages: the first.
    SChunk source;
    source.bankName = "Dup";
    source.images = {{7, 10, 10}, {7, 20, 20}};
    SFrame oneImage;
    oneImage.objects.push_back(SObject::Image(7, 0, 0));
    // The two arrays with id 0 differ in length, one frame against two, so the frame count tells
    // which of them Find returns.
    source.frameArrays = {{0, {SFrame()}}, {0, {SFrame(), oneImage}}};
    source.pages = {{1, "P", {}, {0, 0}, {0, 0}}, {2, "P", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    // The banks also differ in what they keep: a repeated image is not stored at all, while both
    // frame arrays stay and the later one hides the earlier.
    EXPECT_EQ(1u, chunk->GetImageBank().GetCount());
    EXPECT_EQ(10u, chunk->GetImageBank().Find(7)->muWidth);
    EXPECT_EQ(2u, chunk->GetFrameArrayBank().GetCount());
    EXPECT_EQ(2u, chunk->GetFrameArrayBank().Find(0)->GetFrameCount());
    EXPECT_EQ(1, chunk->GetPageBank().Find("P")->GetFrameNumber());
    EXPECT_EQ(nullptr, chunk->GetPageBank().Find("p")) << "page names are case-sensitive";
}

TEST_F(ShellDataTest, SequencesTakeTheirKindFromTheirFirstFrame)
{
    SChunk source;
    source.bankName = "Kinds";
    SFrame flipFrame;
    flipFrame.hasVariables = true;
    flipFrame.variables = {{"movietype", "flipbook"}};
    SFrame page;
    page.objects = {SObject::Sequence(1, "Plain", 0, 0), SObject::Sequence(2, "Book", 0, 0)};
    // The sequences on the page use arrays 1 and 2, which therefore come before array 0 with the
    // page itself.
    source.frameArrays = {{1, {SFrame()}}, {2, {flipFrame, SFrame()}}, {0, {page}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    Qorv::Shell::Page* main = chunk->GetPageBank().Find("Main");
    EXPECT_NE(nullptr, dynamic_cast<Qorv::Shell::Animation*>(main->FindSequence("plain")))
        << "no dictionary: an animation, found by name in any case";
    EXPECT_NE(nullptr, dynamic_cast<Qorv::Shell::FlipBook*>(main->FindSequence("Book")));
    // Choosing a kind involves reading the first frame, and the shared current frame must be empty
    // again when loading is done.
    EXPECT_EQ(0u, Qorv::Shell::ShellState::GetCurrentFrame() != nullptr);
}

// Each case breaks one rule of an otherwise good chunk.
TEST_F(ShellDataTest, ContentErrorsAndOverlongFieldsFailTheRead)
{
    // Builds the chunk anew at each call, so the change one case makes cannot reach the next.
    auto good = [] {
        SChunk source;
        source.bankName = "Good";
        source.images = {{1, 8, 8}};
        SFrame anim;
        anim.hasVariables = true;
        anim.variables = {{"movietype", "animation"}};
        SFrame page;
        page.objects = {SObject::Image(1, 0, 0), SObject::Text("TAG", 0, 0), SObject::Sequence(1, "A", 0, 0)};
        page.commands = {{"lua", {"x"}}};
        source.frameArrays = {{1, {anim}}, {0, {page}}};
        source.pages = {{1, "Main", {{"UP", {{"setfocus", {"A"}}}}}, {0, 0}, {0, 0}}};
        return source;
    };
    // The unbroken chunk must load, or the failures below would prove nothing about the rules they
    // break.
    ASSERT_TRUE(Load(good()));

    struct SCase
    {
        const char* what;
        void (*breakIt)(SChunk&);
    };
    // The indices are positions in the lists and not ids: frameArrays[0] is the animation with id
    // 1 and frameArrays[1] the page timeline with id 0. The unregistered kind differs from the
    // good one only in its capital letter, so kinds are case-sensitive.
    const SCase cases[] = {
        {"unknown object type", [](SChunk& s) { s.frameArrays[1].frames[0].objects[0].type = 4; }},
        {"text without a tag", [](SChunk& s) { s.frameArrays[1].frames[0].objects[1].tag.clear(); }},
        {"image not in the bank", [](SChunk& s) { s.frameArrays[1].frames[0].objects[0].imageId = 2; }},
        {"sequence of a later frame array", [](SChunk& s) { std::swap(s.frameArrays[0], s.frameArrays[1]); }},
        {"unregistered kind", [](SChunk& s) { s.frameArrays[0].frames[0].variables[0].second = "Animation"; }},
        {"sequence over no frames", [](SChunk& s) { s.frameArrays[0].frames.clear(); }},
        {"empty event name", [](SChunk& s) { s.pages[0].events[0].name.clear(); }},
        {"page of a missing frame", [](SChunk& s) { s.pages[0].frame = 2; }},
        {"bank name of 64", [](SChunk& s) { s.bankName = std::string(64, 'b'); }},
        {"page name of 32", [](SChunk& s) { s.pages[0].name = std::string(32, 'p'); }},
        {"key of 1,024",
         [](SChunk& s) {
             s.frameArrays[0].frames[0].variables.push_back({std::string(1024, 'k'), "v"});
         }},
        {"value of 1,024",
         [](SChunk& s) {
             s.frameArrays[0].frames[0].variables.push_back({"k", std::string(1024, 'v')});
         }},
    };
    for (const SCase& c : cases)
    {
        SChunk source = good();
        c.breakIt(source);
        EXPECT_FALSE(Load(source)) << c.what;
    }
    // At the bounds the fields are read.
    SChunk atBounds = good();
    // These lengths are one below the failing 64, 32 and 1,024, so each limit is pinned from both
    // sides.
    atBounds.bankName = std::string(63, 'b');
    atBounds.pages[0].name = std::string(31, 'p');
    atBounds.frameArrays[0].frames[0].variables.push_back({std::string(1023, 'k'), std::string(1023, 'v')});
    EXPECT_TRUE(Load(atBounds));
}

TEST_F(ShellDataTest, AnArgumentOffsetAtOrPastTheTextFailsAndTruncationNeverReadsPast)
{
    // "lua\0x\0": length 6, then the count 1 and the argument's offset 4; patch it to 6.
    SChunk source;
    source.bankName = "Cut";
    source.frameArrays = {{0, {QorvTest::CallingFrame({"x"})}}};
    source.pages = {{1, "Main", {}, {1, 1}, {0, 0}}};
    std::vector<uint8_t> payload = QorvTest::ShellPayload(source);
    // The pattern starts at the text and leaves out its length field, then runs on through the
    // count and the offset, both four bytes with the high byte first.
    const uint8_t text[] = {'l', 'u', 'a', 0, 'x', 0, 0, 0, 0, 1, 0, 0, 0, 4};
    auto found = std::search(payload.begin(), payload.end(), std::begin(text), std::end(text));
    ASSERT_NE(payload.end(), found);
    // Six bytes of text and four of count lie before the offset. Its low byte is then at[3], and
    // changing that alone is enough for values this small.
    auto at = found + 10;
    Chunk good;
    // The unpatched payload is read first, so the failure after the patch can be put down to the
    // offset alone.
    ASSERT_EQ(1, QorvTest::ReadShellChunk(good, payload));
    // Offset 6 equals the length of the text and is thus the first value outside it; the last one
    // inside is 5.
    at[3] = 6;
    Chunk bad;
    EXPECT_EQ(0, QorvTest::ReadShellChunk(bad, payload));
    // The valid offset is put back so that the cuts below fail for their length and not for the
    // patch.
    at[3] = 4;
    // Every cut of the payload fails cleanly (the sanitizers watch the reads).
    for (size_t size = 0; size < payload.size(); ++size)
    {
        // Each cut goes into a vector of exactly that size, so a read past its end leaves the
        // allocation, where the sanitizers notice it. The full size is left out of the loop
        // because it would load.
        Chunk cut;
        EXPECT_EQ(0, QorvTest::ReadShellChunk(cut, std::vector<uint8_t>(payload.begin(), payload.begin() + size)))
            << size;
    }
}

// The records of an asset chunk: id, type, size, payload; then the end marker.
std::vector<uint8_t> assetChunk(const std::vector<std::vector<uint8_t>>& payloads)
{
    std::vector<uint8_t> bytes;
    // Ids count from 1 in the order of the payloads, because an id of 0 marks the end of the
    // records.
    uint64_t id = 1;
    for (const std::vector<uint8_t>& payload : payloads)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(id >> shift));
        // The type field is 32 bytes wide, and the initialiser fills the rest of the array with
        // zeros.
        char type[32] = "SHELLDATA";
        bytes.insert(bytes.end(), type, type + 32);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(payload.size() >> shift));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        ++id;
    }
    // Eight zero bytes stand where the next id would be and end the chunk.
    bytes.insert(bytes.end(), 8, 0);
    return bytes;
}

TEST_F(ShellDataTest, AnUnreadableMenuIsLeftOutAndTheLevelGoesOn)
{
    ShellDataHandler::Init();
    Qorv::AssetManager::Init();
    SChunk source;
    source.bankName = "Menu";
    source.frameArrays = {{0, {SFrame(), SFrame()}}};
    source.pages = {{1, "A", {}, {0, 0}, {0, 0}}, {2, "B", {}, {0, 0}, {0, 0}}};
    const std::vector<uint8_t> good = QorvTest::ShellPayload(source);
    // The good payload has already been built from the same source, so this change affects only
    // the bad one.
    source.frameArrays[0].frames[0].objects.push_back(SObject::Text("", 0, 0)); // a text without a tag
    const std::vector<uint8_t> bad = QorvTest::ShellPayload(source);
    // Compared with later counts instead of zero, so that chunks registered elsewhere do not
    // matter.
    const unsigned before = Qorv::Shell::ChunkManager::GetCount();

    // The bad payload comes first and gets id 1, so finding id 2 shows that reading went on after
    // the failure.
    SStream in(assetChunk({bad, good}));
    EXPECT_TRUE(Qorv::AssetHandler::HandleAssetChunk(in.stream));
    // Starts as a value that is not null, so the null expected below must have been written by
    // FindObject.
    void* asset = reinterpret_cast<void*>(1);
    // The id of the failed menu is still known to the manager, but with no asset behind it.
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(1, &asset, nullptr));
    EXPECT_EQ(nullptr, asset) << "the failed chunk was freed";
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(2, &asset, nullptr));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(2u, static_cast<Chunk*>(asset)->GetPageBank().GetCount());
    // Only the good chunk may remain registered; the failed one has to leave the manager when it
    // is freed.
    EXPECT_EQ(before + 1, Qorv::Shell::ChunkManager::GetCount());
    Qorv::AssetManager::Instance()->DestroyAll();
    EXPECT_EQ(before, Qorv::Shell::ChunkManager::GetCount());

    // A record cut short is damaged like any other.
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    SStream damaged(assetChunk({cut, good}));
    // Here the handler returns false, and id 1 is not entered at all. The menu with a content
    // error above gave true and an entry with a null asset. In both cases the second record is
    // loaded.
    EXPECT_FALSE(Qorv::AssetHandler::HandleAssetChunk(damaged.stream));
    EXPECT_FALSE(Qorv::AssetManager::Instance()->FindObject(1, nullptr, nullptr));
    EXPECT_TRUE(Qorv::AssetManager::Instance()->FindObject(2, nullptr, nullptr));
    Qorv::AssetManager::Instance()->DestroyAll();
    EXPECT_EQ(before, Qorv::Shell::ChunkManager::GetCount());
}

} // namespace
