#include "game/vehicles/CGameOidUfo.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidUfo)
QORV_DEFINE_GETAS(CGameOidUfo, CGameOidLocalAvatar)
