#pragma once
// Two shaders a model is switched to as its effect shader, registered with the
// shader factory under their own ids so that records and lookups reach them
// like the engine's. The user data of both is one Qorv::Color, which must
// outlive the draw.
#include "framework/render/CSinglePassShader.h"

// A zombie: the texture's green channel as grey, blended back towards the
// real texture colour by the tint's alpha, plus half the tint, lit as usual.
class CZombieShader : public CSinglePassShader<CZombieShader, 201>
{
public:
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
};

// Meshes of the single-texture UV-animation shader draw in one flat material
// colour; every other mesh keeps its own shader.
class CUVAnimOverrideShader : public CSinglePassShader<CUVAnimOverrideShader, 200>
{
public:
    bool SetupPass(unsigned int pass, Qorv::ShaderPassInfo* info) const override;
    void Cleanup() const override;
    void SetupEffectShader(Qorv::SurfaceShader* replaced) const override;
};

// Registers both with the shader factory; once, whatever the number of calls.
void RegisterOverrideShaders();
