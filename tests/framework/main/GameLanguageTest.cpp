/*
 * Tests which languages the game reports as supported and which one it picks for a console
 * language. The list comes from a block built into the program, else from languages.dat on the
 * disc, else it is English alone. Init rebuilds the list from whichever source applies, and the
 * parser can also be fed text directly; the helpers then read the shared result back through the
 * public getters.
 */
#include "framework/main/GameLanguage.h"

#include "engine/core/io/InjectedBlockRegistrar.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/LanguageListFormat.h"
#include "platform/HostConfig.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/io/InjectedBlockWriter.h"
#include "tools/lib/text/LanguageListWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads back the list left by the latest Init or parse, in its stored order.
std::vector<std::string> _supported()
{
    std::vector<std::string> codes;
    for (unsigned int i = 0; i < GameLanguage::GetNumSupportedLanguages(); ++i)
        codes.push_back(GameLanguage::GetSupportedLanguage(i));
    return codes;
}

// Puts the override back to -1 before returning, so the console language chosen here does not leak
// into later checks. The buffer holds three letters and the terminator.
std::string _best(int consoleLanguage)
{
    Qorv::Platform::ConfigSetLanguageOverride(consoleLanguage);
    char code[4] = {};
    GameLanguage::GetBestSupportedLanguage(code);
    Qorv::Platform::ConfigSetLanguageOverride(-1);
    return code;
}

// Hides the built-in block behind an unfilled one of the same name.
struct SHiddenBuiltInBlock
{
    // Must be declared before the registrant, which points into these bytes past the marker;
    // members are built in order and destroyed in reverse, so the bytes outlive the pointer.
    std::vector<uint8_t> image =
        Qorv::Tools::MakeInjectedBlock(Qorv::kLanguageListBlockName, {}, GameLanguage::kBlockSize, false);
    Qorv::InjectedBlockRegistrant registrant{
        reinterpret_cast<const Qorv::InjectedBlock*>(image.data() + Qorv::kInjectedBlockMarkerSize)};
};

} // namespace

TEST(GameLanguage, TheBuiltInBlockListsFiveLanguages)
{
    GameLanguage::Init();
    EXPECT_EQ((std::vector<std::string>{"BRI", "FRE", "ITA", "GER", "SPA"}), _supported());
    EXPECT_EQ("FRE", _best(3));
    EXPECT_EQ("BRI", _best(1)); // English outside the one region that reads BRI
    EXPECT_EQ("BRI", _best(6));
    EXPECT_EQ("BRI", _best(9));
}

TEST(GameLanguage, ListTextKeepsExactlyThreeCharacterPiecesUpToFive)
{
    // Pieces of any other length are dropped, not cut: XX and GERMAN vanish. Seven valid codes
    // keep the first five, and letter case is preserved.
    struct
    {
        std::string text;
        std::vector<std::string> codes;
    } cases[] = {
        {"ENG|fre|XX|GERMAN", {"ENG", "fre"}},
        {"AAA,BBB;CCC:DDD/EEE\\FFF_GGG", {"AAA", "BBB", "CCC", "DDD", "EEE"}},
        {"  JPN\r\nDUT ", {"JPN", "DUT"}},
        {"ab|abcd", {}},
        {"", {}},
    };
    for (auto& c : cases)
    {
        Qorv::Status status;
        GameLanguage::_parseLanguageBuffer(c.text.data(), static_cast<unsigned int>(c.text.size()), &status);
        EXPECT_EQ(c.codes, _supported()) << c.text;
        // The status succeeds only if at least one code was kept.
        EXPECT_EQ(!c.codes.empty(), status.Succeeded()) << c.text;
    }
    // A null status is accepted. Console language 3 wants FRE, finds only "fre", and so gets the
    // first entry, ENG.
    std::string fre = "ENG|fre";
    GameLanguage::_parseLanguageBuffer(fre.data(), static_cast<unsigned int>(fre.size()), nullptr);
    EXPECT_EQ("ENG", _best(3)); // codes compare exactly: "fre" is not "FRE"
}

TEST(GameLanguage, WithoutTheBlockTheDiscFileDecidesElseEnglish)
{
    SHiddenBuiltInBlock hidden;
    DiscScratch disc;
    GameLanguage::Init();
    EXPECT_EQ(std::vector<std::string>{"ENG"}, _supported());
    EXPECT_EQ("ENG", _best(7));

    disc.Write("languages.dat", Qorv::Tools::MakeLanguageList({"DUT", "GER"}, '\n'));
    disc.Mount();
    GameLanguage::Init();
    EXPECT_EQ((std::vector<std::string>{"DUT", "GER"}), _supported());
    EXPECT_EQ("DUT", _best(6));

    // Exactly 300 bytes is still read. One byte more, below, rejects the whole file and leaves
    // English, even though the same ITA stands at its start.
    std::string full(300, ' ');
    full.replace(0, 3, "ITA");
    disc.Write("languages.dat", full);
    disc.Mount();
    GameLanguage::Init();
    EXPECT_EQ(std::vector<std::string>{"ITA"}, _supported());

    disc.Write("languages.dat", full + " ");
    disc.Mount();
    GameLanguage::Init();
    EXPECT_EQ(std::vector<std::string>{"ENG"}, _supported());
}
