#include "game/missions/mp/CMPBeacon.h"

#include "engine/core/system/CallTrace.h"

CMPBeacon* CMPBeacon::smpMasterBeaconList = nullptr;

CMPBeacon::~CMPBeacon()
{
    if (!mbListed)
        return;
    for (CMPBeacon** link = &smpMasterBeaconList; *link; link = &(*link)->mpNextBeacon)
        if (*link == this)
        {
            *link = mpNextBeacon;
            break;
        }
}

void CMPBeacon::Link()
{
    Qorv::CallTrace::Record("CMPBeacon::Link");
    if (mbListed)
        return;
    mpNextBeacon = smpMasterBeaconList;
    smpMasterBeaconList = this;
    mbListed = true;
}

void CMPBeacon::OnLevelFlush()
{
    Qorv::CallTrace::Record("CMPBeacon::OnLevelFlush");
    for (CMPBeacon* beacon = smpMasterBeaconList; beacon;)
    {
        CMPBeacon* next = beacon->mpNextBeacon;
        beacon->mbListed = false;
        beacon->mpNextBeacon = nullptr;
        beacon = next;
    }
    smpMasterBeaconList = nullptr;
}
