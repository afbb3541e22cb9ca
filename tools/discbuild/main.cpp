// Builds a disc directory from the readable sources of a data directory.
#include "platform/Log.h"
#include "tools/lib/disc/DiscBuilder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qorv_discbuild SOURCE_DIR DISC_DIR\n");
        return 2;
    }
    std::string error;
    if (!Qorv::Tools::DiscBuilder::Build(argv[1], argv[2], error))
    {
        Qorv::Log::Error("qorv_discbuild", "%s", error.c_str());
        return 1;
    }
    return 0;
}
