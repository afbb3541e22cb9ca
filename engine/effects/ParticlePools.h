#pragma once
// Particle storage shared by every particle system: one pool of particle
// states and index blocks in four fixed sizes, sized at start-up so that
// building a system never allocates. Both are linear scans of in-use bytes.
#include <cstdint>

#include "engine/core/math/Vector3.h"

namespace Qorv {

struct ParticleState
{
    Vector3 mVelocity;
    Vector3 mSpawnPosition;
    Vector3 mPosition; // world space
    float mfSpinRate = 0.0f;
    uint8_t mbInUse = 0; // owned by the pool
    float mfAge = 0.0f;
    float mfSpinAngle = 0.0f;
    float mfSizeFactor = 0.0f;
    Vector3 mScale;
    float mafColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 mPrevPosition; // a streak's tail
};

class ParticleStateAllocator
{
public:
    static constexpr int kCapacity = 2500;

    static ParticleStateAllocator* Instance(); // made on first use; null when memory runs out
    static void Destroy();

    // Marks n free states in use, writing their indices; the base of the
    // states, or null (taking nothing) when fewer than n are free.
    ParticleState* AllocateParticles(int* indices, int n);
    void FreeParticles(const int* indices, int n);
    int GetFreeCount() const { return miFree; }
    ParticleState* GetBase() const { return mpStates; }

private:
    ParticleStateAllocator() = default;
    ~ParticleStateAllocator();

    ParticleState* mpStates = nullptr;
    int miFree = 0;
    int miCapacity = 0;

    static ParticleStateAllocator* spInstance;
};

class ParticleIndexAllocator
{
public:
    static constexpr int kClasses = 4;
    static constexpr int kBlockSizes[kClasses] = {8, 16, 128, 1024};
    static constexpr int kBlockCounts[kClasses] = {128, 128, 48, 8};

    static ParticleIndexAllocator* Instance();
    static void Destroy();

    // The lowest free block of the first class whose blocks hold at least n
    // entries, its size in size; null above 1024 or with every fitting class used up.
    int* AllocateIndex(int n, int& size);
    // Blocks not handed out by this allocator, or of another size, are ignored.
    void FreeIndex(int* block, int size);
    int GetFreeBlocks(int sizeClass) const { return maClasses[sizeClass].miFree; }

private:
    struct SClass
    {
        int* mpStorage = nullptr;
        uint8_t* mpInUse = nullptr;
        int miBlockSize = 0;
        int miFree = 0;
        int miCount = 0;
    };

    ParticleIndexAllocator() = default;
    ~ParticleIndexAllocator();

    SClass maClasses[kClasses];

    static ParticleIndexAllocator* spInstance;
};

} // namespace Qorv
