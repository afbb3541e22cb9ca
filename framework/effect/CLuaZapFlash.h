#pragma once
// A zap flash that scripts put on a mesh: the mesh draws through the
// colour-add shader with a flashing, flickering colour until the flash is
// disabled or destroyed, or the mesh goes. It has no release of its own.
#include "framework/effect/CZapColorCalculator.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CLocatable;
class CMesh;

class CLuaZapFlash : public CGameObject, public CUpdateObject, public CLocatableListener
{
public:
    // Listens to the mesh, goes to the object manager and starts the flash.
    explicit CLuaZapFlash(CMesh* mesh);
    ~CLuaZapFlash() override;
    QORV_RUNTIME_CLASS(CLuaZapFlash)

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    void OnLocatableDestroyed(CLocatable* locatable) override;

    CMesh* GetMesh() const { return mpMesh; }
    CZapColorCalculator& GetCalculator() { return mCalculator; }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    CZapColorCalculator mCalculator;
    CMesh* mpMesh = nullptr; // not owned; null once it is destroyed
};
