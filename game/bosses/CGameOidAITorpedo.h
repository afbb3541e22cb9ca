#pragma once
// A torpedo: an AI car that runs on the water. A least body: it drives as a
// car; the fuse, the range and the blast come with the special units.
#include "game/bosses/CGameOidAICar.h"

class CGameOidAITorpedo : public CGameOidAICar
{
public:
    CGameOidAITorpedo();
    QORV_RUNTIME_CLASS(CGameOidAITorpedo)
    ~CGameOidAITorpedo() override;
};
