#pragma once
// A named, invisible oriented box placed by the level: a volume marker taken
// from its placement matrix and found by name in the object registry.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/OrientedBox.h"
#include "framework/object/CNamedObject.h"

class COrientedBox : public CNamedObject
{
public:
    COrientedBox();
    const CRuntimeTypeInfo* GetClassID() const override;
    ~COrientedBox() override;
    void* GetAs(const void* classInfo) override;

    const Qorv::OrientedBox& GetBox() const { return mBox; }

    static void* CreateOb() { return CGameObject::CreateObOf<COrientedBox>(); }
    static bool StaticPostStuff(void* object) { return CGameObject::StaticPostStuffOf<COrientedBox>(object); }

    static CRuntimeTypeInfo s_ClassInfo;
    static Qorv::Matrix4 sMatrix; // "Matrix" of the box being loaded
    static void InitPropertyList();

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::OrientedBox mBox;
};
