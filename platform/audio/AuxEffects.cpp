#include "platform/audio/AuxEffects.h"

namespace Qorv {
namespace Audio {

void AXFXSetHooks(AXFXAllocFunc, AXFXFreeFunc)
{}
void AXRegisterAuxACallback(AXAuxCallback, void*)
{}
int AXFXReverbStdInit(ReverbStd*)
{
    return 0;
}
int AXFXReverbStdShutdown(ReverbStd*)
{
    return 0;
}
int AXFXReverbStdSettings(ReverbStd*)
{
    return 0;
}
void AXFXReverbStdCallback(AuxBus&, void*)
{}
int AXFXReverbStdInitDpl2(ReverbStd*)
{
    return 0;
}
int AXFXReverbStdShutdownDpl2(ReverbStd*)
{
    return 0;
}
int AXFXReverbStdSettingsDpl2(ReverbStd*)
{
    return 0;
}
void AXFXReverbStdCallbackDpl2(AuxBus&, void*)
{}
int AXFXDelayInit(Delay*)
{
    return 0;
}
int AXFXDelayShutdown(Delay*)
{
    return 0;
}
int AXFXDelaySettings(Delay*)
{
    return 0;
}
void AXFXDelayCallback(AuxBus&, void*)
{}

} // namespace Audio
} // namespace Qorv
