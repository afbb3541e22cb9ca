#include "framework/anim/CAnimEventHandler.h"

CAnimEventHandler* CAnimEventHandler::spInstance = nullptr;

CAnimEventHandler::CAnimEventHandler()
{
    spInstance = this;
}

CAnimEventHandler::~CAnimEventHandler()
{
    if (spInstance == this)
        spInstance = nullptr;
}

void CAnimEventHandler::InvalidateInstanceId(uintptr_t id)
{
    muLastInvalidated = id;
}
