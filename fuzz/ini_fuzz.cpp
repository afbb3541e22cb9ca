// Feeds arbitrary text to the ini reader with one key of every kind.
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/main/ParamSection.h"

#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"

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
