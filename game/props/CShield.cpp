/*
 * Shows a short flash on a shielded prop when it is hit. Init makes up to two meshes from the
 * tuning block, TakeDamage stamps the time of the hit, and Update compares that stamp with the
 * clock to place, fade or hide the meshes. Before Init, Update does nothing.
 */
#include "game/props/CShield.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOid.h"

CShield::CShield()
{
    // Flipping the top bit puts the stamp 2147483648 ms away from now, far beyond the 500 ms
    // flash. A stamp of 0 would read as a fresh hit during the timer's first half second.
    muLastHitTime = CGameTimer::GetMilliseconds() ^ 0x80000000u; // long ago: hidden until the first hit
}

CShield::~CShield()
{
    for (CMesh*& mesh : mapMeshes)
    {
        CVisual::DestroyObject(mesh);
        mesh = nullptr;
    }
}

void CShield::Init(const SPropShieldParams& params)
{
    // Kept by pointer, so the tuning block must outlive the shield.
    mpParams = &params;
    void* const archetypes[2] = {params.mpShieldVisual, params.mpShieldVisual2};
    for (int i = 0; i < 2; ++i)
    {
        const CVisualArchetype* archetype = ObjectReferenceAs<CVisualArchetype>(archetypes[i]);
        if (!archetype || mapMeshes[i])
            continue;
        CVisual* visual = archetype->MakeVisual();
        if (!visual)
            continue;
        CMesh* mesh = static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo));
        if (!mesh)
        {
            CVisual::DestroyObject(visual);
            continue;
        }
        mapMeshes[i] = mesh;
        mesh->Enable();
    }
}

void CShield::Update(float, const CMesh* ownerMesh)
{
    if (!mpParams)
        return;
    const uint32_t elapsed = CGameTimer::GetMilliseconds() - muLastHitTime;
    for (CMesh* mesh : mapMeshes)
    {
        if (!mesh)
            continue;
        if (ownerMesh)
        {
            if (mpParams->miAttachBoneId >= 0)
            {
                Qorv::Matrix4 offset = Qorv::Matrix4::IDENTITY;
                Qorv::MatrixTranslate(offset, mpParams->mShieldAttachOffset.x, mpParams->mShieldAttachOffset.y,
                                      mpParams->mShieldAttachOffset.z);
                CGameOid::MoveVisualToBone(mesh, ownerMesh, mpParams->miAttachBoneId, offset);
            }
            else
            {
                Qorv::Vector3 pos;
                ownerMesh->GetProvidedPos(pos);
                const Qorv::Vector3& o = mpParams->mShieldAttachOffset;
                // Without a bone the offset is added along the world axes; the owner's rotation
                // does not turn it.
                mesh->SetPos(Qorv::Vector3(pos.x + o.x, pos.y + o.y, pos.z + o.z));
            }
        }
        if (elapsed < muFlashDuration)
        {
            mesh->Enable();
            // The 0.5 is kFlashDurationMs in seconds, so both must change together. At 250 ms the
            // fraction is 0.5 and the alpha 127.
            const float fraction = 1.0f - (0.001f * static_cast<float>(elapsed)) / 0.5f;
            mesh->SetAlpha(static_cast<unsigned char>(static_cast<int>(255.0f * fraction) & 0xFF));
        }
        else
        {
            mesh->Disable();
        }
    }
}

void CShield::TakeDamage()
{
    muLastHitTime = CGameTimer::GetMilliseconds();
}
