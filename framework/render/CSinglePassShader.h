#pragma once
// The framework's own shaders: one pass each, one instance each, under the
// id the shader factory and the records know them by.
#include "engine/gfx/shader/SurfaceShader.h"

template <class Shader, uint32_t Id>
class CSinglePassShader : public Qorv::SurfaceShader
{
public:
    static constexpr uint32_t kId = Id;
    static Shader& GetInstance() { return msInstance; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }

private:
    static Shader msInstance;
};

template <class Shader, uint32_t Id>
Shader CSinglePassShader<Shader, Id>::msInstance;
