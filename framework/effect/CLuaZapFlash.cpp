/*
 * Makes a mesh flash by pointing its graphics object's effect shader at a colour that
 * PreCollideUpdate advances. The colour lives inside this object's calculator, so the pointer must
 * be withdrawn before the flash goes. Enabling and disabling add and remove it from the update
 * manager.
 */
#include "framework/effect/CLuaZapFlash.h"

#include "engine/gfx/device/GfxObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/CEffectShaders.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"

QORV_DEFINE_RUNTIME_CLASS(CLuaZapFlash)
QORV_DEFINE_GETAS(CLuaZapFlash, CGameObject)

CLuaZapFlash::CLuaZapFlash(CMesh* mesh) : mpMesh(mesh)
{
    if (mpMesh)
        mpMesh->AddLocatableListener(this);
    CGameObject::ManageObject(this);
    mCalculator.Attack(true);
}

CLuaZapFlash::~CLuaZapFlash()
{
    if (!mpMesh)
        return;
    // The mesh must not keep drawing with this flash's colour once it is gone.
    Qorv::GfxObject* gfx = mpMesh->GetGfxObject();
    // The address shows whether the shader data is still this flash's; an effect set since by
    // someone else is left alone.
    if (gfx && gfx->GetEffectShaderData() == &mCalculator.GetCurrentColor())
        gfx->ClearEffectShader();
    mpMesh->RemoveLocatableListener(this);
}

void CLuaZapFlash::_onEnable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLuaZapFlash::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr)
        gfx->ClearEffectShader();
}

void CLuaZapFlash::PreCollideUpdate(float dt)
{
    if (!mpMesh)
        return;
    mCalculator.Update(dt);
    if (Qorv::GfxObject* gfx = mpMesh->GetGfxObject())
        gfx->SetEffectShader(&CColorAddShader::GetInstance(), const_cast<Qorv::Color*>(&mCalculator.GetCurrentColor()));
}

void CLuaZapFlash::OnLocatableDestroyed(CLocatable* locatable)
{
    if (!mpMesh || locatable != static_cast<CLocatable*>(mpMesh))
        return;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // With the pointer cleared, later updates, disabling and the destructor leave the dead mesh
    // untouched.
    mpMesh = nullptr;
}
