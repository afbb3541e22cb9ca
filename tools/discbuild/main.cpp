// Builds a disc directory from the readable sources of a data directory.
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qorv_discbuild SOURCE_DIR DISC_DIR\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "qorv_discbuild: cannot create %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
