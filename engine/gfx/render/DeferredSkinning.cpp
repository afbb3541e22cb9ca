/*
 * Collects skinning requests and later runs them in one pass, in request order. AddDeferredSkin
 * takes an arena slice and records instance, output and size at one index of three parallel
 * arrays, which share the count suNumEntries. ProcessDeferredSkinning walks those arrays, skins
 * the requests whose slice is large enough and resets the count. A request withdrawn in between
 * stays in place as a null instance.
 */
#include "engine/gfx/render/DeferredSkinning.h"

#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "platform/Log.h"

namespace Qorv {

MeshInstance* WiiDeferredSkinningManager::sapEntries[kMaxEntries] = {};
float* WiiDeferredSkinningManager::sapOutputs[kMaxEntries] = {};
uint32_t WiiDeferredSkinningManager::sauOutputBytes[kMaxEntries] = {};
uint32_t WiiDeferredSkinningManager::suNumEntries = 0;
float* WiiDeferredSkinningManager::spOutputBufferStart = nullptr;
WiiDeferredSkinningManager::SetupMatricesFn WiiDeferredSkinningManager::spSetupMatrices = nullptr;

float* WiiDeferredSkinningManager::AddDeferredSkin(MeshInstance* instance, uint32_t bytes)
{
    // Checked before the arena is touched, so a refused request takes no space.
    if (!instance || suNumEntries >= kMaxEntries)
        return nullptr;
    void* slice = WiiDmaResourceManager::AllocArenaResource(bytes);
    if (!slice)
        return nullptr;
    auto* output = static_cast<float*>(slice);
    if (suNumEntries == 0)
        spOutputBufferStart = output;
    sapEntries[suNumEntries] = instance;
    sapOutputs[suNumEntries] = output;
    sauOutputBytes[suNumEntries] = bytes;
    ++suNumEntries;
    instance->SetFlags(kFlagSkinningPending);
    return output;
}

void WiiDeferredSkinningManager::CancelDeferredSkin(const MeshInstance* instance)
{
    // Blanking the entry keeps later indices paired with their slices. The scan runs to the end,
    // so a second request by the same instance goes too.
    for (uint32_t i = 0; i < suNumEntries; ++i)
        if (sapEntries[i] == instance)
            sapEntries[i] = nullptr;
}

void WiiDeferredSkinningManager::ProcessDeferredSkinning()
{
    for (uint32_t i = 0; i < suNumEntries; ++i)
    {
        MeshInstance* instance = sapEntries[i];
        if (!instance)
            continue; // withdrawn
        const Mesh* mesh = instance->GetMesh();
        float* out = sapOutputs[i];
        // A request smaller than the mesh's output would write past its
        // slice into the next one.
        if (mesh && mesh->GetSkinOutputBytes() <= sauOutputBytes[i])
        {
            // The bone matrices go to storage the meshes share, so they are filled right before
            // this instance's DoSkin.
            if (spSetupMatrices)
                spSetupMatrices(instance);
            else
                instance->SetupSkinningMatrices();
            uint32_t written = mesh->DoSkin(out);
            for (; written % WiiDmaResourceManager::kArenaAlignment != 0; written += sizeof(float))
                *out++ = 0.0f;
        }
        else if (mesh)
        {
            Log::Error("Gfx", "skinning needs %u bytes, the request gave %u", mesh->GetSkinOutputBytes(),
                       sauOutputBytes[i]);
        }
        // A rejected request is cleared as well, so its instance does not stay pending.
        instance->ClearFlags(kFlagSkinningPending);
    }
    suNumEntries = 0;
    spOutputBufferStart = nullptr;
}

} // namespace Qorv
