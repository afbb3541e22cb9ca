#pragma once
// The frame's skinning queue. While the frame's objects are prepared, mesh
// instances that draw skinned meshes ask for a slice of the DMA arena; when
// the render context begins the frame every queued instance is skinned into
// its slice, before anything is drawn. The arena flips halves at the buffer
// swap, so the next frame skins into the other half while this one is read.
#include <cstdint>

namespace Qorv {

class MeshInstance;

class WiiDeferredSkinningManager
{
public:
    static constexpr uint32_t kMaxEntries = 128;
    // Set on an instance while its request waits for the frame to begin.
    static constexpr unsigned int kFlagSkinningPending = 0x2;

    // Fills Mesh::sgBoneMatrixArray with an instance's bone matrices; tests pose
    // through it, otherwise the instance poses from its owner's hierarchy.
    using SetupMatricesFn = void (*)(MeshInstance* instance);

    static void Init() {}
    // The instance's output slice, or null when the queue is full, the arena
    // half cannot give the bytes or the instance has no skinned mesh.
    static float* AddDeferredSkin(MeshInstance* instance, uint32_t bytes);
    // Skins every queued instance into its slice and empties the queue.
    static void ProcessDeferredSkinning();
    // Withdraws an instance's waiting request: it is going before the frame begins.
    static void CancelDeferredSkin(const MeshInstance* instance);

    static void SetSetupMatrices(SetupMatricesFn setup) { spSetupMatrices = setup; }
    static uint32_t GetNumEntries() { return suNumEntries; }
    static float* GetOutputBufferStart() { return spOutputBufferStart; }

private:
    static MeshInstance* sapEntries[kMaxEntries];
    // Each entry's own slice and its size: the skinning writes only there,
    // whatever else took arena space between two requests.
    static float* sapOutputs[kMaxEntries];
    static uint32_t sauOutputBytes[kMaxEntries];
    static uint32_t suNumEntries;
    static float* spOutputBufferStart;
    static SetupMatricesFn spSetupMatrices;
};

} // namespace Qorv
