// Builds a disc directory from the readable sources of a data directory.
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"
#include "tools/lib/disc/DiscBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The engine records the writers build (shell data above all) come from
// memory tokens. Before Memory::Init they come from a small heap that is never
// given back, which a whole disc outgrows: the builder takes one region of
// MEM2 for every token instead.
Qorv::Memory::MapEntry sToolRegion[1];

void SelectToolRegion(Qorv::Memory::Token&, Qorv::Memory::RegionSelection& selection)
{
    selection.mpRegion = sToolRegion[0].mpRegion;
    selection.mbFromTop = false;
}

void InitToolMemory()
{
    std::strncpy(sToolRegion[0].macName, "Tool", sizeof(sToolRegion[0].macName) - 1);
    sToolRegion[0].muSize = 128u << 20;
    sToolRegion[0].muAlignment = 16;
    Qorv::Memory::InitStruct init;
    init.mpMapEntries = sToolRegion;
    init.muNumEntries = 1;
    init.mpfSelectRegion = SelectToolRegion;
    Qorv::Memory::Init(init);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qorv_discbuild SOURCE_DIR DISC_DIR\n");
        return 2;
    }
    InitToolMemory();
    std::string error;
    if (!Qorv::Tools::DiscBuilder::Build(argv[1], argv[2], error))
    {
        Qorv::Log::Error("qorv_discbuild", "%s", error.c_str());
        return 1;
    }
    return 0;
}
