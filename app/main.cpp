#include "framework/main/GameMain.h"

// Under the sanitizers (the test builds): their tracking of thread-local
// blocks of libraries loaded at run time (the GL driver) can crash the leak
// checker's thread scan at exit, depending on where those blocks land. Our
// own code does not use that path. Other builds never call this.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    return GameMain(argc, argv, QORV_DEFAULT_DISC, QORV_DEFAULT_SCENES);
}
