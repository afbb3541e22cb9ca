#pragma once
// Depth switches of the device, sent to the graphics FIFO only when they
// change. Only the holder of the render context calls them.
namespace Qorv {

class RenderInternals
{
public:
    static void EnableDepthTest(bool enable);
    static void EnableDepthWrite(bool enable);
    static bool IsDepthTestEnabled() { return sbDepthTest; }
    static bool IsDepthWriteEnabled() { return sbDepthWrite; }
    // Forgets what was sent (after other code set the depth mode directly).
    static void Invalidate() { sbKnown = false; }

private:
    static void _send();

    static bool sbDepthTest;
    static bool sbDepthWrite;
    static bool sbKnown;
};

} // namespace Qorv
