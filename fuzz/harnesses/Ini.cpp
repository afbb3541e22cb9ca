// Feeds arbitrary text to the game's ini reader: section "QEX" with the whole
// key table (system, platform and game keys), then the steps after a read.
// The game's settings are put back after every input.
#include "fuzz/Harnesses.h"
#include "game/main/QexIniReader.h"
#include "tools/lib/text/IniWriter.h"

namespace QorvFuzz {

// Returns the reader's own verdict on the text. The settings are put back whether the text was
// accepted or refused, so one input cannot colour the result of the next.
bool Ini(const uint8_t* data, size_t size)
{
    // Has to be taken before the read, since it is the state that Restore goes back to.
    const SQexIniState saved = SQexIniState::Capture();
    // The length goes along with the pointer because the input is raw bytes: it need not end in a
    // zero and may hold zeros inside.
    const bool accepted =
        ReadIniText("fuzz.ini", reinterpret_cast<const char*>(data), static_cast<unsigned int>(size), false);
    saved.Restore();
    return accepted;
}

std::vector<SSeed> IniSeeds()
{
    // Awkward values on purpose: names with a space, a value holding both '=' and '#', and
    // 4294967295, the largest 32-bit unsigned number.
    Qorv::Tools::IniWriter system;
    system.Section("QEX")
        .Value("streamfile", "Level2.stream")
        .Value("standardshellstreamfile", "shell.stream")
        .Value("wideshellstreamfile", "shell wide.stream")
        .Value("ignore", "a = # b")
        .Value("2Player", false)
        .Value("create", true)
        .Value("srand", false)
        .Value("srandnum", 4294967295u)
        .Value("inifile1", "qex_settings.ini")
        .Value("inifile6", "last.ini")
        .Comment("platform settings")
        .Value("videomode", "32_8888")
        .Value("dithermode", "dynamic")
        .Value("dithermat", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15")
        .Value("ditherstartdebug", true);
    // The section name is in lower case here and one key in capitals, unlike the other seeds, so
    // letter case varies too.
    Qorv::Tools::IniWriter game;
    game.Section("qex")
        .Value("cameraparam", "DefaultCamera")
        .Value("language", "FRE")
        .Value("OTHERENABLEDEBUGCONTROLS", true)
        .Value("cheatstealth", true)
        .Value("debugdrawplayerposinpause", true)
        .Value("startMissionName", "FirstMission")
        .Value("startAfterMission", true)
        .Value("numlocalplayers", 2u)
        .Value("debugreportmeshthreshold", 100u)
        .Value("wiidebugtextscalefactor", 2u)
        .Value("disablepopuphints", true);
    Qorv::Tools::IniWriter upgrades;
    upgrades.Section("QEX").Value("upgrade_overrideupgrades", true);
    const char* const* keys = QexIniUpgradeKeys();
    // Values cycle through 0 to 3, so key 5 gets 1. The key table must hold at least kUpgradeCount
    // names.
    for (int i = 0; i < SQexIniData::kUpgradeCount; ++i)
        upgrades.Value(keys[i], static_cast<unsigned int>(i % 4));
    return {{"system.ini", TextBytes(system.Text())},
            {"game.ini", TextBytes(game.Text())},
            {"upgrades.ini", TextBytes(upgrades.Text())}};
}

} // namespace QorvFuzz
