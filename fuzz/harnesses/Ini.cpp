// Feeds arbitrary text to the ini reader with one key of every kind and the
// platform section.
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/main/ParamSection.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/text/IniWriter.h"

namespace QorvFuzz {

bool Ini(const uint8_t* data, size_t size)
{
    unsigned int count = 0;
    bool flag = false;
    unsigned int flagInt = 0;
    char* text = nullptr;
    SPlatformInitData platform;
    ParamSection section(4);
    section.setName("QEX");
    section.addUIntParam("count", &count, 1, 0, 1000);
    section.addBoolParam("flag", &flag, false);
    section.addBoolParam("flagint", &flagInt, 0);
    section.addStringParam("text", &text, "x");
    ParamSection platformSection(4);
    IniParamsPlatform_Initialize(&platformSection, &platform);
    IniParser parser(nullptr);
    parser.addSection(&section);
    parser.addSection(&platformSection);
    const bool accepted = parser.parseText(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    if (accepted)
        IniParamsPlatform_PostProcess(&platform);
    section.print();
    return accepted;
}

std::vector<SSeed> IniSeeds()
{
    Qorv::Tools::IniWriter writer;
    writer.Section("QEX").Value("count", 7u).Value("flag", true).Value("flagint", false).Value("text", "a = # b");
    writer.Comment("platform settings")
        .Section("PARAMETERS")
        .Value("videomode", "32_8888")
        .Value("dithermode", "dynamic");
    return {{"basic.ini", TextBytes(writer.Text())}};
}

} // namespace QorvFuzz
