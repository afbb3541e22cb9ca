/*
 * Keeps decals in a fixed ring and draws them as one batch of triangles. AllocateDecalState must
 * run before a sprite is constructed, since only the constructor takes a block from the pool; the
 * destructor gives it back. AddDecal writes at miNext, Update ages the entries from miFirst on and
 * pops from that end, and Draw walks the same miCount entries. A sprite that got no block adds,
 * updates and draws nothing.
 */
#include "engine/effects/DecalSprite.h"

#include <new>

#include "engine/core/memory/Memory.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/FloatColor.h"

namespace Qorv {

namespace {

constexpr uint32_t kBlocks = 4;

// mauFree is a stack of free block indices, of which only the first muFreeCount are valid. It is
// filled with 0, 1, 2, 3, so block 3 is handed out first.
struct DecalStatePool
{
    DecalStateList* mpBlocks = nullptr;
    uint32_t mauFree[kBlocks] = {};
    uint32_t muFreeCount = 0;
};

DecalStatePool* gDecalStateAllocList = nullptr;

DecalStateList* PopBlock()
{
    DecalStatePool* pool = gDecalStateAllocList;
    if (!pool || pool->muFreeCount == 0)
        return nullptr;
    return &pool->mpBlocks[pool->mauFree[--pool->muFreeCount]];
}

void PushBlock(DecalStateList* block)
{
    DecalStatePool* pool = gDecalStateAllocList;
    if (!pool || !block || pool->muFreeCount >= kBlocks)
        return;
    // The index is the block's distance from the start of the array, so the block must belong to
    // this pool.
    pool->mauFree[pool->muFreeCount++] = static_cast<uint32_t>(block - pool->mpBlocks);
}

} // namespace

void AllocateDecalState()
{
    if (gDecalStateAllocList)
        return;
    void* memory = Memory::Malloc(sizeof(DecalStateList) * kBlocks, nullptr, 16);
    if (!memory)
        return;
    gDecalStateAllocList = new DecalStatePool();
    gDecalStateAllocList->mpBlocks = static_cast<DecalStateList*>(memory);
    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        // Malloc gives raw memory, so each block is constructed in place before use.
        new (&gDecalStateAllocList->mpBlocks[i]) DecalStateList();
        gDecalStateAllocList->mauFree[i] = i;
    }
    gDecalStateAllocList->muFreeCount = kBlocks;
}

void DestroyDecalState()
{
    if (!gDecalStateAllocList)
        return;
    Memory::Free(gDecalStateAllocList->mpBlocks);
    delete gDecalStateAllocList;
    gDecalStateAllocList = nullptr;
}

uint32_t GetFreeDecalStateCount()
{
    return gDecalStateAllocList ? gDecalStateAllocList->muFreeCount : 0;
}

DecalSprite::DecalSprite() : SpriteEffect(3), mpBlock(PopBlock())
{
    // A reused block still holds the decals of the sprite that had it before.
    if (mpBlock)
        for (DecalState& state : mpBlock->maStates)
            state = DecalState();
}

DecalSprite::~DecalSprite()
{
    PushBlock(mpBlock);
}

void DecalSprite::SetUFrames(int n)
{
    // Draw divides by miUFrames and takes a remainder by it, so it must never be 0.
    miUFrames = n > 0 ? n : 1;
    mfUStep = 1.0f / static_cast<float>(miUFrames);
}

void DecalSprite::SetVFrames(int n)
{
    miVFrames = n > 0 ? n : 1;
    mfVStep = 1.0f / static_cast<float>(miVFrames);
}

void DecalSprite::AddDecal(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3, int frame)
{
    if (!mpBlock)
        return;
    DecalState& state = mpBlock->maStates[miNext];
    state.mCorner0 = c0;
    state.mCorner1 = c1;
    state.mCorner2 = c2;
    state.mCorner3 = c3;
    state.miFrame = frame;
    state.mfAlpha = 1.0f;
    state.mfLife = mfLifespan;
    // An empty ring restarts at miNext. Otherwise miNext meets miFirst only when all 50 slots are
    // used: with both at 0, slot 0 is rewritten, both move to 1 and the count stays 50.
    if (miCount == 0)
        miFirst = miNext;
    else if (miNext == miFirst)
        miFirst = (miFirst + 1) % DecalStateList::kSize; // full: the oldest is overwritten
    miNext = (miNext + 1) % DecalStateList::kSize;
    if (miCount < DecalStateList::kSize)
        ++miCount;
}

void DecalSprite::PopFirstDecal()
{
    if (miCount == 0)
        return;
    miFirst = (miFirst + 1) % DecalStateList::kSize;
    --miCount;
}

bool DecalSprite::Update(float dt)
{
    if (!mpBlock)
        return false;
    if (mfLifespan != -1.0f)
    {
        // PopFirstDecal changes both members during the walk; without these copies the loop would
        // skip entries.
        const int first = miFirst;
        const int count = miCount;
        for (int k = 0; k < count; ++k)
        {
            DecalState& state = mpBlock->maStates[(first + k) % DecalStateList::kSize];
            state.mfLife -= dt;
            if (state.mfLife < 0.0f)
            {
                // Alpha falls only once life has run out: with a fade time of 2 and a dt of 0.5,
                // each update takes 0.25 and the decal goes after four. With one lifespan for all,
                // the oldest fades out first, so popping the front removes the faded one.
                state.mfAlpha -= dt / mfFadeOutTime;
                if (state.mfAlpha <= 0.0f)
                    PopFirstDecal();
            }
        }
    }
    muState |= kActive;
    return true;
}

void DecalSprite::Draw(Camera*, Frustum*)
{
    if (!IsActive() || !mpBlock || miCount == 0)
        return;
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    SfxVertexLocker locker;
    // One claim covers all decals, up to 300 vertices, so if it fails none is drawn.
    const unsigned total = 6u * static_cast<unsigned>(miCount);
    if (!buffer || !buffer->ClaimVertices(total, &locker))
        return;
    SfxVertex* out = static_cast<SfxVertex*>(locker.mpVertices);
    for (int k = 0; k < miCount; ++k)
    {
        const DecalState& d = mpBlock->maStates[(miFirst + k) % DecalStateList::kSize];
        const uint32_t colour = FloatColor::Pack(
            FloatColor(mafColor[0], mafColor[1], mafColor[2], mafColor[3] * d.mfAlpha), ColorFormat::kR8G8B8A8);
        // Frames run along the rows: with 4 columns and 2 rows, frame 5 is column 1 of row 1,
        // covering u from 0.25 to 0.5 and v from 0.5 to 1.
        const int column = d.miFrame % miUFrames;
        const int row = d.miFrame / miUFrames;
        const float umin = static_cast<float>(column) * mfUStep, umax = umin + mfUStep;
        const float vmin = static_cast<float>(row) * mfVStep, vmax = vmin + mfVStep;
        SfxVertex* q = out + 6 * k;
        PutSfxVertex(q[0], d.mCorner1, colour, umin, vmax);
        PutSfxVertex(q[1], d.mCorner0, colour, umin, vmin);
        PutSfxVertex(q[2], d.mCorner2, colour, umax, vmax);
        PutSfxVertex(q[3], d.mCorner2, colour, umax, vmax);
        PutSfxVertex(q[4], d.mCorner3, colour, umax, vmin);
        PutSfxVertex(q[5], d.mCorner0, colour, umin, vmin);
    }
    drawClaimed(locker, total, PRIMITIVE_TRIANGLES);
}

} // namespace Qorv
