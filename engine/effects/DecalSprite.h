#pragma once
// A ring of up to 50 decals sharing one sprite's texture, colour and render
// state: quads whose corners the caller computed on a surface, each showing
// one frame of a texture atlas, living for the sprite's lifespan and then
// fading out. Decal storage comes from a pool of four blocks, so at most four
// decal sprites hold decals at a time.
#include <cstdint>

#include "engine/effects/SpriteEffect.h"

namespace Qorv {

struct DecalState
{
    Vector3 mCorner0; // (umin, vmin)
    Vector3 mCorner3; // (umax, vmin)
    Vector3 mCorner1; // (umin, vmax)
    Vector3 mCorner2; // (umax, vmax)
    int32_t miFrame = -1;
    float mfAlpha = 0.0f;
    float mfLife = 0.0f;
};

struct DecalStateList
{
    static constexpr int32_t kSize = 50;
    DecalState maStates[kSize];
};

// The pool of four blocks; the sprite manager makes and destroys it.
void AllocateDecalState();
void DestroyDecalState();
uint32_t GetFreeDecalStateCount();

class DecalSprite : public SpriteEffect
{
public:
    DecalSprite();
    ~DecalSprite() override;

    bool Update(float dt) override;
    void Draw(Camera* camera, Frustum* frustum) override;

    // Zero or negative counts are taken as 1: level data may hold them.
    void SetUFrames(int n);
    void SetVFrames(int n);
    void AddDecal(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3, int frame);
    void PopFirstDecal();

    bool HasBlock() const { return mpBlock != nullptr; }
    int GetCount() const { return miCount; }
    int GetFirstIndex() const { return miFirst; }
    const DecalState& GetDecal(int slot) const { return mpBlock->maStates[slot]; }

private:
    DecalStateList* mpBlock = nullptr;
    int32_t miUFrames = 1;
    int32_t miVFrames = 1;
    float mfUStep = 1.0f;
    float mfVStep = 1.0f;
    int32_t miNext = 0;
    int32_t miFirst = 0;
    int32_t miCount = 0;
};

} // namespace Qorv
