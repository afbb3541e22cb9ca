#pragma once
// Coloured wire shapes for looking at gameplay data (spawn points, paths,
// volumes), drawn in debug builds only, and the per-frame commit of the debug
// text. All shapes share one 256-vertex buffer of position and colour; a
// shape that no longer fits is not drawn. The buffer is taken up again from
// its start in the first frame after the last one that drew from it has
// finished.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"

#include <cstdint>

namespace Qorv {

class LightingGlobalState;
class TextureStageState;
class SkinState;
class VertexBuffer;

class GfxDebug
{
public:
    static constexpr uint32_t uDebugVertexAllocation = 256;

    // The lighting, texture-stage 0 and skin states in use are remembered and
    // the defaults (with the default texture-global state) dispatched.
    static void SetupState();
    static void RestoreState();

    static void SetColor(const Color& color) { cDebugColor = color; }
    static const Color& GetColor() { return cDebugColor; }
    static void DrawLine(const Vector3& a, const Vector3& b);
    // With a transform, it becomes the world matrix first; without, what is loaded stays.
    static void DrawBox(const Vector3& minimum, const Vector3& maximum, const Matrix4* transform);
    // Three circles (about z, x and y) of segments + 1 vertices each.
    static void DrawSphere(const Vector3& centre, float radius, uint32_t segments);

    static void WiiCommitStrings();
    static void WiiSetTextScaleFactor(int scale);

    static uint32_t GetVertexCount() { return uDebugVertexCount; }
    // Drops the buffer (it is made again when next needed).
    static void Shutdown();

private:
    static bool _reserve(uint32_t vertices);
    static void _line(const Vector3& a, const Vector3& b);

    static VertexBuffer* pDebugVB;
    static uint32_t uDebugVertexCount;
    static uint32_t uDebugFrame; // the last frame that drew from the buffer
    static Color cDebugColor;
    static LightingGlobalState* spSavedLightingGlobal;
    static TextureStageState* spSavedTextureStage;
    static SkinState* spSavedSkin;
};

} // namespace Qorv
