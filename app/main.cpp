#include "framework/main/GameMain.h"

int main(int argc, char** argv)
{
    return GameMain(argc, argv, QORV_DEFAULT_DISC);
}
