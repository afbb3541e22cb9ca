// Feeds arbitrary text to the ini reader with one key of every kind.
#include "framework/IniParamsPlatform.h"
#include "framework/IniParser.h"
#include "framework/ParamSection.h"

#include "engine/core/Memory.h"
#include "framework/MemoryLayout.h"
#include "game/world/GameSpecific.h"

#include <cstddef>
#include <cstdint>

// The readers allocate through tokens: run them on the game's regions.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
    SetCurrentMemoryRegion(kMemRegionLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned int count = 0;
    bool flag = false;
    unsigned int flagInt = 0;
    char* text = nullptr;
    SPlatformInitData platform;
    {
        ParamSection section(2);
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
        if (parser.parseText(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size)))
            IniParamsPlatform_PostProcess(&platform);
        section.print();
    }
    return 0;
}
