#pragma once
// Effect shaders that wrap the shader a model's meshes already have: the
// draw loop hands them the replaced shader, which sets each pass up before
// the effect changes one aspect of it. Set on a graphics object with a
// pointer to the parameter, which must outlive the draw. Only pass 0 of the
// replaced shader runs.
#include "framework/render/CSinglePassShader.h"

// Adds a colour (a Qorv::Color) to the lit, textured result; its alpha scales the mesh's alpha.
class CColorAddShader : public CSinglePassShader<CColorAddShader, 101>
{
public:
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;
};

// Replaces the material colours by one colour (a Qorv::Color).
class CConstantColorShader : public CSinglePassShader<CConstantColorShader, 100>
{
public:
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;
};

// Offsets the model's depth by a float (fractions of the depth range).
class CDepthBiasAddShader : public CSinglePassShader<CDepthBiasAddShader, 102>
{
public:
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;
};
