#pragma once
// Least body of the offscreen buffers: copies of the frame (colour, and depth
// for the depth blur) that full-screen passes and shaders sample. Sized to the
// frame buffer when set up; nothing is copied into them yet.
namespace Qorv {

class OffscreenBuffer
{
public:
    unsigned int GetWidth() const { return muWidth; }
    unsigned int GetHeight() const { return muHeight; }

private:
    friend class OffscreenBufferManager;
    unsigned int muWidth = 0;
    unsigned int muHeight = 0;
};

class OffscreenBufferManager
{
public:
    static constexpr unsigned int kFlagFrameBufferCopy = 0x1; // a colour copy of the frame
    static constexpr unsigned int kFlagDepthBufferCopy = 0x2;

    // Sets up the copies the flags ask for; a later call adds to them.
    static void Init(unsigned int flags);
    static unsigned int GetFlags() { return suFlags; }
    // Null until Init asked for it.
    static const OffscreenBuffer* GetFrameBufferCopy();
    static const OffscreenBuffer* GetDepthBufferCopy();

private:
    static unsigned int suFlags;
};

} // namespace Qorv
