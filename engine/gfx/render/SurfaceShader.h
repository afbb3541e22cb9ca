#pragma once
// A surface shader: draws the meshes of one material kind. The shader factory
// keeps one instance per shader id. Least body: identity and the enabled
// switch; the passes come with the shaders.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

namespace Qorv {

class SurfaceShader
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    virtual ~SurfaceShader() = default;
    virtual unsigned int GetId() const = 0;
    virtual unsigned int GetNumPasses() const { return 0; }
    virtual bool IsEnabled() const { return mbEnabled; }
    virtual void SetEnabled(bool enabled) { mbEnabled = enabled; }

private:
    bool mbEnabled = true;
};

} // namespace Qorv
