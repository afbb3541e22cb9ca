/*
 * Builds disc content from readable JSON sources and compares the bytes with what the writer
 * classes give when called directly. Most tests hand BuildStream or BuildTable a string held in
 * memory, while the directory tests run Build over a source tree and look at the files it leaves
 * in the output tree. A source that must fail has to return false and leave a message containing a
 * given fragment. Tests that need files write them to a temporary directory named with the process
 * id, build from it, and remove it once nothing more is read from it.
 */
#include "tools/lib/disc/DiscBuilder.h"
#include "platform/gx/PngFile.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tools/lib/text/TableWriter.h"
#include "tools/lib/video/VideoClipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <unistd.h>

using namespace Qorv::Tools;

// The same records are described twice, as JSON and as writer calls, so a difference in tag,
// order, width or default shows up as a byte difference. The object's one list holds eleven
// properties, each of a different type.
TEST(DiscBuilder, StreamSourceEncodesLikeTheWriterForEveryPropertyType)
{
    // Ids are given both as plain numbers and as hex strings. 0x100000007 has a 1 above its low 32
    // bits, so an id cut to 32 bits would arrive as 7 and the streams would differ.
    const char* source = R"({
      "assets": [ { "id": "0x100000007", "type": "TEXT", "text": "hi" },
                  { "id": 8, "type": "LUA", "source": "x = 1" },
                  { "id": 9, "type": "TEXTUREREF", "name": "rock" },
                  { "id": 10, "type": "SOUNDBANK", "blob": "01 02 03" } ],
      "attached": [ { "owner": 1, "ids": [2, "0xFFFFFFFFFFFFFFFF"] } ],
      "objects": [ { "id": 1, "class": "CThing", "name": "Thing",
        "lists": [ { "name": "CThing", "properties": [
          { "name": "F", "type": "float", "value": 1.5 },
          { "name": "I", "type": "int", "value": -3 },
          { "name": "B", "type": "bool", "value": true },
          { "name": "E", "type": "enum", "value": 2 },
          { "name": "V", "type": "vector", "value": [1, 2, 3] },
          { "name": "M", "type": "matrix", "value": [[1,0,0],[0,1,0],[0,0,1],[4,5,6]] },
          { "name": "S", "type": "string", "value": "text" },
          { "name": "T", "type": "texture", "value": 77 },
          { "name": "C", "type": "color", "value": [1, 2, 3, 4] },
          { "name": "A", "type": "asset", "value": 9 },
          { "name": "N", "type": "instance", "value": 0 } ] } ] } ] })";
    std::vector<uint8_t> built;
    std::string error;
    // The directory argument is where file references are looked up; this source has none, so "."
    // serves. The streamed error shows the builder's own message if the build fails.
    ASSERT_TRUE(DiscBuilder::BuildStream(source, ".", built, error)) << error;

    StreamWriter writer;
    // The calls follow the order of the source's arrays, because the final comparison covers the
    // whole stream and not single records.
    writer.AddAsset(0x100000007ull, "TEXT", AssetPayloads::Text("hi"));
    writer.AddAsset(8, "LUA", AssetPayloads::Lua("x = 1"));
    writer.AddAsset(9, "TEXTUREREF", AssetPayloads::TextureRef("rock"));
    writer.AddAsset(10, "SOUNDBANK", AssetPayloads::Blob({1, 2, 3}));
    // ~0ull has all 64 bits set, the same value as the source's "0xFFFFFFFFFFFFFFFF", and so
    // checks the upper end of the id range.
    writer.AddAttachedList(1, {2, ~0ull});
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}};
    PropertyListBuilder list;
    // The JSON value true has to encode as the 1 passed to Bool here. Properties are chained in
    // the order they stand in the source.
    list.Float("F", 1.5f).Int("I", -3).Bool("B", 1).Enum("E", 2).Vector("V", 1, 2, 3).Matrix("M", rows);
    list.String("S", "text").Texture("T", 77).Color("C", 1, 2, 3, 4).Asset("A", 9).Instance("N", 0);
    // The class name and the list name are separate arguments that happen to be equal here, as
    // they are in the source.
    writer.AddObject(1, "CThing", "Thing").List("CThing", list);
    EXPECT_EQ(writer.Build(), built);
}

TEST(DiscBuilder, BadSourcesFailWithAMessage)
{
    // Each case holds one fault and a fragment its message must contain, so the wording around the
    // fragment may change freely. The long type name has 33 characters against a limit of 31, and
    // "12z" must be refused as a whole although it starts with digits. The last case gives two
    // objects of different classes the same id 7.
    const struct
    {
        const char* json;
        const char* messagePart;
    } cases[] = {
        {"{ not json", "JSON"},
        {R"({"assets": [{"id": 0, "type": "TEXT", "text": ""}]})", "id 0"},
        {R"({"assets": [{"id": 1, "type": "AN_ASSET_TYPE_NAME_LONGER_THAN_31", "blob": ""}]})", "31"},
        {R"({"objects": [{"id": 1, "class": "C", "lists": [{"name": "C", "properties": [
              {"name": "x", "type": "quaternion", "value": 0}]}]}]})",
         "quaternion"},
        {R"({"objects": [{"class": "C"}]})", "\"id\""},
        {R"({"assets": [{"id": "12z", "type": "TEXT", "text": ""}]})", "id"},
        {R"({"objects": [{"id": 7, "class": "C", "lists": []}, {"id": 7, "class": "D", "lists": []}]})", "used twice"},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so a message left by one failure cannot satisfy the check of the
        // next.
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(DiscBuilder::BuildStream(c.json, ".", out, error)) << c.json;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.json << " gave: " << error;
    }
}

// An include's records go first, or where markers place them; an included
// file's references resolve beside it.
TEST(DiscBuilder, IncludedSourcesMergeFirstOrWhereMarkersPlaceThem)
{
    namespace fs = std::filesystem;
    // The process id keeps two runs on one machine from writing into each other's directory.
    const fs::path root = fs::temp_directory_path() / ("qorv_discbuild_include_" + std::to_string(::getpid()));
    fs::create_directories(root / "inc");
    // The script lies beside W.json and not in the root passed to BuildStream, so the reference
    // "w.lua" is found only if it resolves against the included file's directory. Each temporary
    // ofstream closes at the end of its statement, which puts the text on disk before a build
    // reads it.
    std::ofstream(root / "inc" / "w.lua") << "w = 1";
    std::ofstream(root / "inc" / "W.json") << R"({
      "assets": [ { "id": 1, "type": "LUA", "file": "w.lua" }, { "id": 2, "type": "TEXT", "text": "b" } ],
      "objects": [ { "id": 10, "class": "CA" }, { "id": 11, "class": "CB" }, { "id": 12, "class": "CC" } ],
      "attached": [ { "owner": 10, "ids": [11] } ] })";
    // An include that has an include list of its own; it serves the "cannot include" case below.
    std::ofstream(root / "inc" / "Nested.json") << R"({ "include": ["W.json"] })";

    // Gives the expected stream for one order of objects. The two assets and the attached list
    // stay the same in both builds, since markers move only object records.
    auto objects = [](const std::vector<std::pair<uint64_t, const char*>>& list) {
        StreamWriter writer;
        writer.AddAsset(1, "LUA", AssetPayloads::Lua("w = 1"));
        writer.AddAsset(2, "TEXT", AssetPayloads::Text("b"));
        writer.AddAttachedList(10, {11});
        for (const auto& [id, cls] : list)
            writer.AddObject(id, cls, "");
        return writer.Build();
    };
    std::vector<uint8_t> built;
    std::string error;
    // Without a marker, the three included objects come before the source's own object 20.
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"include": ["inc/W.json"], "objects": [{"id": 20, "class": "CS"}]})",
                                         root.string(), built, error))
        << error;
    EXPECT_EQ(objects({{10, "CA"}, {11, "CB"}, {12, "CC"}, {20, "CS"}}), built);
    // The first marker places the included objects up to and including 10, and the second, having
    // no "through", places what is left. That gives 10, then 20, then 11 and 12, then 21.
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"include": ["inc/W.json"], "objects": [
        {"include": "inc/W.json", "through": 10}, {"id": 20, "class": "CS"}, {"include": "inc/W.json"},
        {"id": 21, "class": "CT"}]})",
                                         root.string(), built, error))
        << error;
    EXPECT_EQ(objects({{10, "CA"}, {20, "CS"}, {11, "CB"}, {12, "CC"}, {21, "CT"}}), built);

    // Besides reused ids and files that are missing or nested, these cases fix the marker rules. A
    // marker needs its file in the include list, and "through" must name a record not placed yet:
    // after "through" 11 has taken 10 and 11, a later "through" 10 finds nothing. Once a file has
    // a marker, markers must place all its objects, so "through" 11 alone fails because 12 is left
    // over.
    const struct
    {
        const char* json;
        const char* messagePart;
    } bad[] = {
        {R"({"include": ["inc/W.json"], "objects": [{"id": 11, "class": "CS"}]})", "used twice"},
        {R"({"include": ["inc/W.json"], "assets": [{"id": 2, "type": "TEXT", "text": ""}]})", "used twice"},
        {R"({"include": ["inc/Gone.json"]})", "Gone.json"},
        {R"({"include": ["inc/Nested.json"]})", "cannot include"},
        {R"({"objects": [{"include": "inc/W.json"}]})", "not in the \"include\" list"},
        {R"({"include": ["inc/W.json"], "objects": [{"include": "inc/W.json", "through": 99}]})", "no objects record"},
        {R"({"include": ["inc/W.json"], "objects": [{"include": "inc/W.json", "through": 11},
            {"include": "inc/W.json", "through": 10}]})",
         "no objects record"},
        {R"({"include": ["inc/W.json"], "objects": [{"include": "inc/W.json", "through": 11}]})", "no marker places"},
    };
    for (const auto& c : bad)
    {
        EXPECT_FALSE(DiscBuilder::BuildStream(c.json, root.string(), built, error)) << c.json;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.json << " gave: " << error;
    }
    // Removed only after the failing cases, since they still read W.json and Nested.json.
    fs::remove_all(root);
}

// A level told with more keeps every record of the level it extends where it
// was (the base's own includes resolved beside it) and adds its own after.
TEST(DiscBuilder, AnExtendingSourceFollowsTheWholeBase)
{
    namespace fs = std::filesystem;
    // The base lies in the root, while the file it includes lies one directory further down.
    const fs::path root = fs::temp_directory_path() / ("qorv_discbuild_extends_" + std::to_string(::getpid()));
    fs::create_directories(root / "inc");
    std::ofstream(root / "inc" / "W.json") << R"({ "objects": [ { "id": 10, "class": "CA" } ] })";
    // The base has an include, an asset and an object, so the extending source must take over all
    // three and not just the base's own records.
    std::ofstream(root / "Base.stream.json")
        << R"({ "include": ["inc/W.json"], "assets": [ { "id": 1, "type": "TEXT", "text": "b" } ],
                "objects": [ { "id": 11, "class": "CB" } ] })";
    // Extends itself. The build has to end with an error about depth instead of following the
    // chain forever.
    std::ofstream(root / "Loop.stream.json") << R"({ "extends": "Loop.stream.json" })";

    // The expected order is the base's include (10), the base's own object (11), then the
    // extending source's object (20). Assets follow the same rule, with 1 from the base before 2.
    StreamWriter writer;
    writer.AddAsset(1, "TEXT", AssetPayloads::Text("b"));
    writer.AddAsset(2, "TEXT", AssetPayloads::Text("e"));
    for (const auto& [id, cls] : std::vector<std::pair<uint64_t, const char*>>{{10, "CA"}, {11, "CB"}, {20, "CE"}})
        writer.AddObject(id, cls, "");
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"extends": "Base.stream.json",
        "assets": [{"id": 2, "type": "TEXT", "text": "e"}], "objects": [{"id": 20, "class": "CE"}]})",
                                         root.string(), built, error))
        << error;
    EXPECT_EQ(writer.Build(), built);

    // Id 11 belongs to the base, so using it again without a "replaces" flag is a duplicate just
    // as within one source. The value 3 checks that "extends" accepts only a string.
    const struct
    {
        const char* json;
        const char* messagePart;
    } bad[] = {
        {R"({"extends": "Base.stream.json", "objects": [{"id": 11, "class": "CS"}]})", "used twice"},
        {R"({"extends": "Gone.stream.json"})", "Gone.stream.json"},
        {R"({"extends": "Loop.stream.json"})", "deeper"},
        {R"({"extends": 3})", "must name"},
    };
    for (const auto& c : bad)
    {
        EXPECT_FALSE(DiscBuilder::BuildStream(c.json, root.string(), built, error)) << c.json;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.json << " gave: " << error;
    }
    fs::remove_all(root);
}

// A record flagged "replaces" stands where the base's record of its id stood,
// also through a chain of extending sources; a reused id without the flag, or
// a flag without a record to replace, fails.
TEST(DiscBuilder, AnExtendingSourceReplacesABaseObjectInPlace)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qorv_discbuild_replaces_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Object 11 stands between two others, so a replacement put at either end instead of in its
    // place would change the order.
    std::ofstream(root / "Base.stream.json")
        << R"({ "objects": [ { "id": 10, "class": "CA" }, { "id": 11, "class": "CB", "name": "Old" },
                             { "id": 12, "class": "CC" } ] })";
    // A middle link that leaves 11 alone, so the replacement has to reach through it to the base.
    std::ofstream(root / "Mid.stream.json")
        << R"({ "extends": "Base.stream.json", "objects": [ { "id": 20, "class": "CE" } ] })";

    // Object 11 keeps second place but has the new class and name. Objects 20 and 30 follow in the
    // order their sources join the chain.
    StreamWriter writer;
    for (const auto& [id, cls, name] : std::vector<std::tuple<uint64_t, const char*, const char*>>{
             {10, "CA", ""}, {11, "CN", "New"}, {12, "CC", ""}, {20, "CE", ""}, {30, "CF", ""}})
        writer.AddObject(id, cls, name);
    std::vector<uint8_t> built;
    std::string error;
    // The replacement is listed after object 30 on purpose: its place comes from the base's record
    // and not from its position in this array.
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"extends": "Mid.stream.json", "objects": [
        {"id": 30, "class": "CF"}, {"id": 11, "class": "CN", "name": "New", "replaces": true}]})",
                                         root.string(), built, error))
        << error;
    EXPECT_EQ(writer.Build(), built);

    // A "replaces" of false counts the same as leaving the flag out, so id 12 is a duplicate in
    // both of the first two cases. The number 1 is not taken for true, and the flag is refused in
    // a source that extends nothing.
    const struct
    {
        const char* json;
        const char* messagePart;
    } bad[] = {
        {R"({"extends": "Mid.stream.json", "objects": [{"id": 12, "class": "CS"}]})", "used twice"},
        {R"({"extends": "Mid.stream.json", "objects": [{"id": 12, "class": "CS", "replaces": false}]})", "used twice"},
        {R"({"extends": "Mid.stream.json", "objects": [{"id": 99, "class": "CS", "replaces": true}]})", "has none"},
        {R"({"extends": "Mid.stream.json", "objects": [{"id": 12, "class": "CS", "replaces": 1}]})", "true or false"},
        {R"({"objects": [{"id": 12, "class": "CS", "replaces": true}]})", "extends none"},
    };
    for (const auto& c : bad)
    {
        EXPECT_FALSE(DiscBuilder::BuildStream(c.json, root.string(), built, error)) << c.json;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.json << " gave: " << error;
    }
    fs::remove_all(root);
}

// Entries may be an array of pairs or an object with the keys as names; both forms must give the
// same bytes.
TEST(DiscBuilder, TableSourcesInBothFormsEncodeUcs2)
{
    std::vector<uint8_t> fromArray, fromObject;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildTable(R"({"entries": [["A", "h\u00e9"]]})", fromArray, error)) << error;
    ASSERT_TRUE(DiscBuilder::BuildTable(R"({"entries": {"A": "h\u00e9"}})", fromObject, error)) << error;
    // Big-endian throughout: one entry, a key of one byte, 'A', then a text of two units, 00 68
    // for 'h' and 00 E9 for the accented e. The text length counts 16-bit units and not bytes, so
    // it is 2 although four bytes follow.
    const std::vector<uint8_t> expected = {0, 0, 0, 1, 0, 0, 0, 1, 'A', 0, 0, 0, 2, 0, 'h', 0, 0xE9};
    EXPECT_EQ(expected, fromArray);
    EXPECT_EQ(expected, fromObject);
}

TEST(DiscBuilder, Utf8OutsideTheBasicPlaneOrMalformedBecomesReplacement)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
    // one; unsplit, \xAC and b would be read as a single escape. The three bytes E2 82 AC decode
    // to the one unit 20AC.
    EXPECT_EQ(u"a\u20ACb", TableWriter::Utf8ToUcs2("a\xE2\x82\xAC"
                                                   "b"));
    // A well-formed four-byte sequence for a code point above FFFF, which one 16-bit unit cannot
    // hold. It gives one replacement for the whole sequence, not one for each byte.
    EXPECT_EQ(u"\uFFFD", TableWriter::Utf8ToUcs2("\xF0\x9F\x98\x80"));
    // E2 announces three bytes, but x is no continuation byte. E2 and 82 are each replaced, and x
    // is kept because decoding resumes right after the bad bytes.
    EXPECT_EQ(u"\uFFFD\uFFFDx", TableWriter::Utf8ToUcs2("\xE2\x82x")); // one per bad byte
    // A lead byte at the very end of the string; the decoder must notice that its second byte is
    // missing.
    EXPECT_EQ(u"\uFFFD", TableWriter::Utf8ToUcs2("\xC3"));
}

// A bank record carries the index table of its bank source; a marker record's
// size word is its marker count.
TEST(DiscBuilder, SoundRecordSourcesEncodeLikeTheirWriters)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("qorv_discbuild_sound_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Kept in a string because it is used twice: written to a file for BuildStream, and passed
    // straight to BankSource for the expected bytes.
    const char* bank = R"({ "samples": [ { "tone": 1000, "rate": 22050, "seconds": 0.05 } ] })";
    std::ofstream(root / "B.vbk.json") << bank;
    const char* source = R"({ "assets": [
        { "id": 1, "type": "SOUNDBANK", "name": "B", "bank": "B.vbk.json", "flag": 1 },
        { "id": 2, "type": "SOUNDREF", "sample": 3 },
        { "id": 3, "type": "AUDIOMARKERDATA", "markers": [[1, 0, 100], [0, 0, 200]] } ] })";
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildStream(source, root.string(), built, error)) << error;
    // The stream is already in memory and the expected side needs no files, so the directory can
    // go before the comparison.
    fs::remove_all(root);

    BankWriter bankWriter;
    ASSERT_TRUE(BankSource::Build(bank, ".", bankWriter, error)) << error;
    StreamWriter writer;
    // The index table comes from a bank built from the same text, so the record must describe
    // exactly the bank that "B.vbk.json" describes.
    writer.AddAsset(1, "SOUNDBANK", BankWriter::SoundBankRecord("B", 1, bankWriter.BuildIndexTable()));
    writer.AddAsset(2, "SOUNDREF", SoundRecords::SoundRef(3));
    // Two markers, so the size word of this record is 2 and not the byte length of its payload.
    SoundRecords::AddAudioMarkers(writer, 3, {{1, 0, 100}, {0, 0, 200}});
    EXPECT_EQ(writer.Build(), built);
}

TEST(DiscBuilder, BuildsADirectoryAndCopiesPlainFiles)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("qorv_discbuild_" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id left behind; a stale output file
    // could otherwise satisfy or break the checks on what exists.
    fs::remove_all(root);
    fs::create_directories(root / "src/LANG/ENG");
    std::ofstream(root / "src/languages.dat") << "ENG";
    std::ofstream(root / "src/a.lua") << "y = 2";
    std::ofstream(root / "src/LANG/ENG/T.tbl.json") << R"({"entries": {}})";
    // The script is named by a file reference, so building this stream depends on another file of
    // the source tree.
    std::ofstream(root / "src/L.stream.json") << R"({"assets": [{"id": 1, "type": "LUA", "file": "a.lua"}]})";

    std::string error;
    ASSERT_TRUE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error)) << error;
    // A plain file is copied under its own name, while the two sources below lose their ".json"
    // ending and keep their place in the tree.
    EXPECT_TRUE(fs::exists(root / "disc/languages.dat"));
    EXPECT_TRUE(fs::exists(root / "disc/LANG/ENG/T.tbl"));
    EXPECT_TRUE(fs::exists(root / "disc/L.stream"));
    // The script's text has gone into L.stream, so it must not lie on the disc a second time as a
    // loose file.
    EXPECT_FALSE(fs::exists(root / "disc/a.lua"));

    // An unfinished JSON array. A build covers many sources, so the message has to say which one
    // failed.
    std::ofstream(root / "src/Bad.stream.json") << "[";
    EXPECT_FALSE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error));
    EXPECT_NE(error.find("Bad.stream.json"), std::string::npos) << error;
    fs::remove_all(root);
}

// The scene list goes on the disc as it stands, and a broken one fails the
// build with its file, line and reason.
TEST(DiscBuilder, TheSceneListIsCopiedAndABrokenOneFailsTheBuild)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("qorv_discbuild_scenes_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src");
    // Three lines long, which fixes the line number expected in the failing case below.
    const std::string list = "[jetpack]\nlevel = Level2.stream\nframes = 300\n";
    std::ofstream(root / "src/scenes.ini") << list;
    std::string error;
    ASSERT_TRUE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error)) << error;
    std::ifstream copied(root / "disc/scenes.ini");
    // Stream buffer iterators take each character as it is, so blanks and line ends count in the
    // comparison.
    EXPECT_EQ(list, std::string(std::istreambuf_iterator<char>(copied), std::istreambuf_iterator<char>()));

    std::ofstream(root / "src/scenes.ini") << list << "[jetpack]\nlevel = Level2.stream\nframes = 3\n";
    EXPECT_FALSE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error));
    EXPECT_NE(error.find("scenes.ini:4: the scene is listed twice"), std::string::npos) << error;
    fs::remove_all(root);
}

TEST(DiscBuilder, VideoSourcesBecomeEncodedClips)
{
    namespace fs = std::filesystem;
    // Per process: runs of the suite in other checkouts share the temp directory.
    const fs::path root = fs::temp_directory_path() / ("qorv-discbuilder-video-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src" / "MPEG");
    std::ofstream(root / "src" / "MPEG" / "clip.video.json")
        << R"({ "width": 16, "height": 16, "frames": 3, "soundRate": 8000, "soundChannels": 2 })";
    std::string error;
    ASSERT_TRUE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error)) << error;
    std::vector<uint8_t> expected;
    // The same five values as in the JSON source. Comparing whole files also requires the encoder
    // to give equal bytes for equal descriptions.
    SVideoClipDesc desc;
    desc.miWidth = desc.miHeight = 16;
    desc.miFrameCount = 3;
    desc.miSoundRate = 8000;
    desc.miSoundChannels = 2;
    ASSERT_TRUE(VideoClipWriter::Write(desc, expected, error)) << error;
    // Opened as binary so that no byte is translated on the way in; the empty braces below are the
    // end-of-stream iterator.
    std::ifstream built(root / "disc" / "MPEG" / "clip.mkv", std::ios::binary);
    EXPECT_EQ(expected, std::vector<uint8_t>(std::istreambuf_iterator<char>(built), {}));
    EXPECT_FALSE(fs::exists(root / "disc" / "MPEG" / "clip.video.json"));

    // Replaces the good source with one of no frames, which the build must refuse instead of
    // writing an empty clip.
    std::ofstream(root / "src" / "MPEG" / "clip.video.json") << R"({ "frames": 0 })";
    EXPECT_FALSE(DiscBuilder::Build((root / "src").string(), (root / "disc").string(), error));
    EXPECT_NE(std::string::npos, error.find("video clip")) << error;
    fs::remove_all(root);
}

TEST(DiscBuilder, DictionarySourcesEncodeTheirPngsOrNameWhatCannotBe)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("qorv_dictionary_source_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Four RGBA pixels of four bytes each: red, blue, blue, red.
    const std::vector<uint8_t> checker = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255};
    std::vector<uint8_t> pixels;
    // Even i copies bytes 0 to 3 (red) and odd i bytes 4 to 7 (blue). With a width of 4, each row
    // reads red, blue, red, blue, and the 16 pixels fill the 4 by 4 image written below.
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), checker.begin() + (i % 2) * 4, checker.begin() + (i % 2) * 4 + 4);
    ASSERT_TRUE(Qorv::Platform::WritePng((dir / "c.png").string().c_str(), pixels.data(), 4, 4));

    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"assets": [{"id": 1, "type": "TEXTUREDICT",
        "rasters": [{"name": "C", "png": "c.png", "format": "RGB565"}]}]})",
                                         dir.string(), built, error))
        << error;
    TextureDictionaryWriter writer;
    // The format number 4 has to select what the source calls "RGB565", and 28 further down what
    // it calls "RGB565_I8"; the byte comparisons hold the names and numbers together.
    ASSERT_TRUE(writer.AddPng("C", (dir / "c.png").string(), 4, 1));
    StreamWriter expected;
    expected.AddAsset(1, "TEXTUREDICT", writer.Bytes());
    EXPECT_EQ(expected.Build(), built);
    // A particle raster with its alpha apart brings its "I8_%u" companion.
    ASSERT_TRUE(DiscBuilder::BuildStream(R"({"assets": [{"id": 1, "type": "TEXTUREDICT",
        "rasters": [{"name": "C", "png": "c.png", "format": "RGB565_I8"}]}]})",
                                         dir.string(), built, error))
        << error;
    TextureDictionaryWriter masked;
    ASSERT_TRUE(masked.AddPng("C", (dir / "c.png").string(), 28, 1));
    // One AddPng call adds two rasters here, the colour image and its companion.
    EXPECT_EQ(2u, masked.GetRasterCount());
    StreamWriter expectedMasked;
    expectedMasked.AddAsset(1, "TEXTUREDICT", masked.Bytes());
    EXPECT_EQ(expectedMasked.Build(), built);

    // The quotes are part of the strings because each is pasted into the JSON as it stands: "3"
    // becomes a number where a format name is expected, and the others become strings.
    for (const char* format : {"\"RGB555\"", "3", "\"CI4\""}) // CI4: 16 colours at most; a missing file
    {
        // Only the CI4 case points at the missing gone.png; the other two use the good image, so
        // their failure has to come from the format.
        const std::string json = std::string(R"({"assets": [{"id": 1, "type": "TEXTUREDICT", "rasters": [
            {"name": "C", "png": ")") +
                                 (std::string(format) == "\"CI4\"" ? "gone.png" : "c.png") + R"(", "format": )" +
                                 format + "}]}]}";
        EXPECT_FALSE(DiscBuilder::BuildStream(json, dir.string(), built, error)) << json;
        // Whatever the cause, the message must quote the raster's name, since a dictionary can
        // hold several.
        EXPECT_NE(error.find("\"C\""), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}
