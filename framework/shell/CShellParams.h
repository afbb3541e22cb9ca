#pragma once
// Names the sprite bank that shell menus draw their texts with by default.
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

class CShellParams : public CGameObject
{
public:
    QORV_PLACEABLE_CLASS(CShellParams)
    QORV_CLASS_PROPERTY_LIST(CShellParams)

    static char sacDefaultFont[32]; // class-wide: the stream's objects share it

protected:
    uint32_t _onPostStuff() override;
};
