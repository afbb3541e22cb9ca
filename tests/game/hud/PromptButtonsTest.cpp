// The buttons the disc's texts name. Every HUD prompt names the button that
// the level's active map (DemoWalk, map 0 of DemoButtonMaps) binds to what the
// prompt offers, in every language; every text that names a button does so by
// button markup, so that a keyboard player reads the key the host binds to it.
#include "engine/core/text/ButtonNames.h"
#include "game/state/GameControls.h"
#include "platform/PlatformInput.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path DiscSource()
{
    return fs::path(QorvTest::SourcePath(__FILE__)).parent_path().parent_path().parent_path().parent_path() / "data" /
           "disc";
}

json ReadJson(const fs::path& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

std::u16string Utf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : 2;
        unsigned code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : (c & 0x0F);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(static_cast<char16_t>(code));
        i += 1 + extra;
    }
    return out;
}

// The text as drawn for the player's device, in ASCII (other letters as '?').
std::string Drawn(const std::u16string& text)
{
    std::vector<unsigned short> in(text.begin(), text.end());
    in.push_back(0);
    std::vector<unsigned short> out(Qorv::ButtonNames::ExpandedLength(in.data()) + 1);
    Qorv::ButtonNames::Expand(in.data(), out.data(), static_cast<unsigned>(out.size()));
    std::string ascii;
    for (size_t i = 0; out[i]; ++i)
        ascii.push_back(out[i] < 0x80 ? static_cast<char>(out[i]) : '?');
    return ascii;
}

// Every language's tables: language -> tag -> text.
std::map<std::string, std::map<std::string, std::u16string>> Tables()
{
    std::map<std::string, std::map<std::string, std::u16string>> tables;
    for (const fs::directory_entry& language : fs::directory_iterator(DiscSource() / "LANG"))
        for (const fs::directory_entry& file : fs::directory_iterator(language.path()))
        {
            const json table = ReadJson(file.path());
            EXPECT_TRUE(table.is_object()) << file.path();
            const json& entries = table.contains("entries") ? table["entries"] : table;
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->is_string())
                    tables[language.path().filename().string()][it.key()] = Utf16(it->get<std::string>());
        }
    return tables;
}

// A placed object's properties by label.
std::map<std::string, json> Properties(const json& object)
{
    std::map<std::string, json> out;
    for (const json& list : object.value("lists", json::array()))
        for (const json& property : list.value("properties", json::array()))
            out[property.value("name", "")] = property["value"];
    return out;
}

void FindObjects(const json& node, const std::string& key, const std::string& value, std::vector<json>& found)
{
    if (node.is_object())
    {
        if (node.contains(key) && node[key] == value)
            found.push_back(node);
        for (const auto& child : node)
            FindObjects(child, key, value, found);
    }
    else if (node.is_array())
        for (const auto& child : node)
            FindObjects(child, key, value, found);
}

// The remote button of a physical input index, as the host names them.
uint32_t RemoteBit(int physical)
{
    namespace Input = Qorv::PlatformInput;
    static const uint32_t kBits[20] = {Input::kRemoteLeft,
                                       Input::kRemoteRight,
                                       Input::kRemoteDown,
                                       Input::kRemoteUp,
                                       Input::kRemote1,
                                       Input::kRemote2,
                                       Input::kRemoteA,
                                       Input::kRemoteB,
                                       Input::kRemoteMinus,
                                       Input::kRemoteHome,
                                       Input::kRemotePlus,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       Input::kUnitC,
                                       Input::kUnitZ};
    return physical >= 0 && physical < 20 ? kBits[physical] : 0;
}

struct PromptButtonsTest : testing::Test
{
    void SetUp() override { Qorv::PlatformInput::SetLastHostDevice(Qorv::PlatformInput::kHostKeyboardMouse); }
    void TearDown() override { Qorv::PlatformInput::SetLastHostDevice(Qorv::PlatformInput::kHostKeyboardMouse); }
};

} // namespace

TEST_F(PromptButtonsTest, EveryPromptNamesTheButtonTheActiveMapBindsToItsAction)
{
    // What each prompt offers, as the label of the map's action that does it;
    // the skip prompt's cancel is the framework's own action 1.
    const std::map<std::string, std::string> kActions = {
        {"UFO Entry Icon Tag", "Enter Saucer"},
        {"UFO Landing Icon Tag", "Exit Saucer"},
        {"UFO Entry/Exit Skip Icon Tag", "Skip Saucer Entry/Exit"},
        {"Gorbo Entry Icon Tag", "Enter Gorbo"},
        {"Remote Avatar Call Icon Tag", "Enter Saucer"}, // the call is made from the saucer-entry menu
        {"Exit Bodysnatch Icon Tag", "PK Body Snatch"},
        {"Exit Gorbo Icon Tag", "Exit Gorbo"},
        {"Brainbattle Icon Tag", "PK Brain Battle Shoot"},
        {"Skip Icon Tag", ""},
    };
    std::vector<json> maps;
    FindObjects(ReadJson(DiscSource() / "World.include.json"), "name", "DemoWalk", maps);
    ASSERT_EQ(1u, maps.size());
    const std::map<std::string, json> walk = Properties(maps[0]);
    const auto tables = Tables();
    ASSERT_FALSE(tables.empty());

    int prompts = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(DiscSource()))
    {
        if (file.path().filename().string().rfind("HUD_", 0) != 0)
            continue;
        std::vector<json> managers;
        FindObjects(ReadJson(file.path()), "class", "CHudPromptManager", managers);
        for (const json& manager : managers)
            for (const auto& [label, tag] : Properties(manager))
            {
                const auto action = kActions.find(label);
                if (action == kActions.end())
                    continue;
                int physical = -1;
                if (action->second.empty())
                {
                    for (int i = 0; i < GameControls::kFrameworkActions; ++i)
                        if (GameControls::sGameControls[i].muVirtualButton == 1)
                            physical = static_cast<int>(GameControls::sGameControls[i].muInput);
                }
                else
                {
                    ASSERT_TRUE(walk.count(action->second)) << action->second << " is not bound";
                    physical = GameControls::sEditorToPhysicalButtonMap[walk.at(action->second).get<int>()];
                }
                const char* key =
                    Qorv::PlatformInput::HostButtonName(RemoteBit(physical), Qorv::PlatformInput::kHostKeyboardMouse);
                ASSERT_NE(nullptr, key) << label << ": physical input " << physical << " is no button";
                for (const auto& [language, texts] : tables)
                {
                    const auto text = texts.find(tag.get<std::string>());
                    ASSERT_NE(texts.end(), text) << language << " lacks " << tag;
                    EXPECT_EQ(std::u16string(1, char16_t(Qorv::ButtonNames::Markup(unsigned(physical)))), text->second)
                        << file.path().filename() << " " << label << " (" << tag << ") in " << language;
                    EXPECT_EQ(key, Drawn(text->second)) << label << " in " << language;
                }
                ++prompts;
            }
    }
    EXPECT_EQ(4 * 9, prompts) << "nine prompts with a button on each of the four HUD streams";
}

TEST_F(PromptButtonsTest, NoTextTheDiscShowsNamesAConsoleButtonThatAKeyboardPlayerLacks)
{
    // The shapes in which a text names a button: the button alone (an icon
    // text), before a colon ("A: YES"), before a verb in capitals ("B FIRES"),
    // or after a word for pressing ("Press START", "Appuyez sur START").
    // (The keyboard's "UP ARROW" is a key, not a console button; a lone dash
    // is the icon of a prompt that offers no button.)
    const std::string buttons = "(A|B|C|Z|1|2|UP|Up|DOWN|LEFT|RIGHT|START|PLUS|MINUS|\\+)(?! ARROW)";
    const std::regex kShapes[] = {
        std::regex("^" + buttons + "$"),
        std::regex("(^|\\s)" + buttons + ":"),
        std::regex("^(B|Z|C) (FIRES|TIRE|DISPARA|SPARA|FEUERT)"),
        std::regex("(Press|Premi|Pulsa|sur|Drücke|Drucke) " + buttons + "\\b"),
        std::regex("\\bSTART (dr|to\\b)"),
    };
    const auto tables = Tables();
    int named = 0;
    for (const auto& [language, texts] : tables)
        for (const auto& [tag, text] : texts)
        {
            const std::string drawn = Drawn(text);
            // The Load page numbers its slots: a lone digit there is a slot, not a button.
            const bool slotNumber = tag.rfind("FE_SLOT_", 0) == 0;
            for (const std::regex& shape : kShapes)
                if (!slotNumber || &shape != &kShapes[0])
                    EXPECT_FALSE(std::regex_search(drawn, shape)) << language << " " << tag << ": \"" << drawn << "\"";
            if (Qorv::ButtonNames::HasButtons(reinterpret_cast<const unsigned short*>(text.c_str())))
                ++named;
        }
    EXPECT_GE(named, 6 * 19) << "the prompts, hints, dialogs and the front end's buttons, in six languages";

    // The scripts show texts by their tags; none spells a button itself.
    const std::regex kPressInScript("\"[^\"\\n]*(Press|press) " + buttons + "\\b");
    for (const fs::directory_entry& file : fs::directory_iterator(DiscSource() / "scripts"))
    {
        std::ifstream in(file.path());
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(std::regex_search(source, kPressInScript)) << file.path().filename();
    }
}

TEST_F(PromptButtonsTest, EnterTheSaucerWithTheKeyboardMapNamesTheKeyBoundToIt)
{
    const auto tables = Tables();
    const std::map<std::string, std::u16string>& english = tables.at("ENG");
    EXPECT_EQ("UP ARROW ENTER THE SAUCER",
              Drawn(english.at("HUD_ICON_UFO_ENTER")) + " " + Drawn(english.at("HUD_UFO_ENTER")));
    EXPECT_EQ("Press ESC to begin.", Drawn(english.at("DEMO_Welcome2")));
    EXPECT_EQ("RMB SKIP", Drawn(english.at("HUD_ICON_SKIP")) + " " + Drawn(english.at("HUD_SKIP")));
    EXPECT_EQ("TAB LEAVE THE BODY",
              Drawn(english.at("HUD_ICON_EXIT_BODYSNATCH")) + " " + Drawn(english.at("HUD_EXIT_BODYSNATCH")));
    Qorv::PlatformInput::SetLastHostDevice(Qorv::PlatformInput::kHostController);
    EXPECT_EQ("D-PAD UP", Drawn(english.at("HUD_ICON_UFO_ENTER")));
    EXPECT_EQ("Press START to begin.", Drawn(english.at("DEMO_Welcome2")));
}
