#pragma once
// Effect shaders that wrap the shader a model's meshes already have: the
// draw loop hands them the replaced shader, which sets each pass up before
// the effect changes one aspect of it. Set on a graphics object with a
// pointer to the parameter, which must outlive the draw. Only pass 0 of the
// replaced shader runs.
#include "engine/gfx/shader/SurfaceShader.h"

// Adds a colour (a Qorv::Color) to the lit, textured result; its alpha scales the mesh's alpha.
class CColorAddShader : public Qorv::SurfaceShader
{
public:
    static constexpr uint32_t kId = 101;
    static CColorAddShader& GetInstance() { return msInstance; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;

private:
    static CColorAddShader msInstance;
};

// Replaces the material colours by one colour (a Qorv::Color).
class CConstantColorShader : public Qorv::SurfaceShader
{
public:
    static constexpr uint32_t kId = 100;
    static CConstantColorShader& GetInstance() { return msInstance; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;

private:
    static CConstantColorShader msInstance;
};

// Offsets the model's depth by a float (fractions of the depth range).
class CDepthBiasAddShader : public Qorv::SurfaceShader
{
public:
    static constexpr uint32_t kId = 102;
    static CDepthBiasAddShader& GetInstance() { return msInstance; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;

private:
    static CDepthBiasAddShader msInstance;
};
