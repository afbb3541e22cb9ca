// Reads arbitrary host settings and a language list. The input up to its
// first zero byte is the settings file, the rest is "languages.dat"; the game
// then picks its language from both.
#include "platform/HostConfig.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "framework/main/GameLanguage.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/text/IniWriter.h"
#include "tools/lib/text/LanguageListWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QorvFuzz {

bool HostConfig(const uint8_t* data, size_t size)
{
    namespace Platform = Qorv::Platform;
    const uint8_t* split = std::find(data, data + size, 0);
    const std::string& root = ScratchDirectory("host_config");
    const uint8_t* list = split < data + size ? split + 1 : data + size;
    if (!Qorv::Tools::WriteDiscFile(root, "settings.ini", data, split - data) ||
        !Qorv::Tools::WriteDiscFile(root, "languages.dat", list, data + size - list))
        std::abort();
    Platform::ConfigSetSettingsFile((root + "/settings.ini").c_str());
    const int language = Platform::ConfigGetLanguage();
    char title[5];
    Platform::ConfigGetTitleCode(title);
    char system[4] = "???";
    Qorv::GetSystemLanguage(system);
    if (std::strlen(title) > 4 || std::strlen(system) > 3)
        std::abort();
    Qorv::Status status;
    {
        DiscScope disc(root);
        GameLanguage::_parseLanguageFile("languages.dat", &status);
    }
    char best[4] = {};
    GameLanguage::GetBestSupportedLanguage(best);
    if (best[3] != '\0' || GameLanguage::GetNumSupportedLanguages() > GameLanguage::kMaxLanguages)
        std::abort();
    Platform::ConfigSetSettingsFile(nullptr);
    // Accepted: the settings name a language of the table and the list has codes.
    return language >= 0 && system[0] != '\0' && status.Succeeded();
}

std::vector<SSeed> HostConfigSeeds()
{
    auto seed = [](const std::string& settings, const std::string& list) {
        std::vector<uint8_t> bytes = TextBytes(settings);
        bytes.push_back(0);
        const std::vector<uint8_t> tail = TextBytes(list);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    Qorv::Tools::IniWriter byCode, byNumber;
    byCode.Value("language", std::string("GER")).Value("titlecode", std::string("RVKP"));
    byNumber.Value("language", 3u);
    return {{"code", seed(byCode.Text(), Qorv::Tools::MakeLanguageList({"ENG", "GER", "FRE"}))},
            {"number", seed(byNumber.Text(), Qorv::Tools::MakeLanguageList({"JPN", "SPA", "ITA", "DUT"}, ','))}};
}

} // namespace QorvFuzz
