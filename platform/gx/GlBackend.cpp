#include "platform/gx/GlBackend.h"
#include "platform/Log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Qorv {
namespace Gx {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vTexCoord;
out vec4 vColor;
void main()
{
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

// One texture stage: vertex colour, times the texture when one is bound.
const char* kFragmentShader = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 oColor;
void main()
{
    oColor = uTextured ? vColor * texture(uTexture, vTexCoord) : vColor;
}
)";

struct STextureEntry
{
    GLuint muName;
    uint32_t muVersion;
};

GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[512];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error("GlBackend", "shader does not compile: %s", log);
    }
    return shader;
}

// A colour texture of the frame size in a frame buffer of its own, with the
// shared depth and stencil buffer when one is given.
GLuint makeFrame(unsigned int width, unsigned int height, GLuint depth, GLuint& colour)
{
    GLuint frame = 0;
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return frame;
}

GLuint makeDepth(unsigned int width, unsigned int height)
{
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    return depth;
}

class GlBackend final : public Backend
{
public:
    GlBackend(unsigned int width, unsigned int height) : muWidth(width), muHeight(height) {}

    bool Create()
    {
        muProgram = glCreateProgram();
        glAttachShader(muProgram, compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(muProgram, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glLinkProgram(muProgram);
        GLint ok = 0;
        glGetProgramiv(muProgram, GL_LINK_STATUS, &ok);
        if (!ok)
            return false;
        miProjection = glGetUniformLocation(muProgram, "uProjection");
        miTextured = glGetUniformLocation(muProgram, "uTextured");
        _createVertexArray();
        // Both buffers can take the frame's role (see _copyDisplay), so they share the depth buffer.
        const GLuint depth = makeDepth(muWidth, muHeight);
        muDisplay = makeFrame(muWidth, muHeight, depth, muDisplayColour);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        muFrame = makeFrame(muWidth, muHeight, depth, muFrameColour);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        _clearFrame(muDisplay, miDisplayFill);
        _clearFrame(muFrame, miFrameFill);
        glUseProgram(muProgram);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(miProjection, 1, GL_FALSE, identity);
        glUniform1i(glGetUniformLocation(muProgram, "uTexture"), 0);
        glViewport(0, 0, static_cast<GLsizei>(muWidth), static_cast<GLsizei>(muHeight));
        return complete;
    }

    void Execute(const Command& command) override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, muFrame);
        glUseProgram(muProgram);
        switch (command.meKind)
        {
            case kCmdSetCopyClear:
                std::memcpy(mauClear, command.mauColor, 4);
                break;
            case kCmdSetViewport:
                _setViewport(command.mafValues);
                break;
            case kCmdSetProjection:
                glUniformMatrix4fv(miProjection, 1, GL_FALSE, command.mafValues);
                break;
            case kCmdSetBlendMode:
                _setBlend(command.muValue);
                break;
            case kCmdSetZMode:
                (command.muValue & 1u) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask((command.muValue & 2u) ? GL_TRUE : GL_FALSE);
                break;
            case kCmdSetTexture:
                _bindTexture(command.mpTexture);
                break;
            case kCmdDrawQuad:
                _drawQuad(command.maVertices);
                break;
            case kCmdCopyDisp:
                _copyDisplay(command.muValue != 0);
                break;
            case kCmdReleaseTexture:
                _release(command.muSerial);
                break;
            default:
                break;
        }
    }

    void Present(unsigned int windowWidth, unsigned int windowHeight)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, muDisplay);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, static_cast<GLint>(muWidth), static_cast<GLint>(muHeight), 0, 0,
                          static_cast<GLint>(windowWidth), static_cast<GLint>(windowHeight), GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, muFrame);
    }

    bool ReadDisplay(uint8_t* rgba, unsigned int width, unsigned int height)
    {
        if (width != muWidth || height != muHeight)
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, muDisplay);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     rows.data());
        const size_t stride = static_cast<size_t>(width) * 4;
        for (unsigned int y = 0; y < height; ++y) // GL rows run from the bottom
            std::memcpy(rgba + y * stride, rows.data() + (height - 1 - y) * stride, stride);
        glBindFramebuffer(GL_FRAMEBUFFER, muFrame);
        return true;
    }

private:
    void _createVertexArray()
    {
        glGenVertexArrays(1, &muVertexArray);
        glBindVertexArray(muVertexArray);
        glGenBuffers(1, &muVertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, muVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 6, nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfX)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfU)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, mauColor)));
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
    }

    int64_t _clearFill() const
    {
        uint32_t packed;
        std::memcpy(&packed, mauClear, 4);
        return packed;
    }

    void _clearFrame(GLuint frame, int64_t& fill)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        glClearColor(mauClear[0] / 255.0f, mauClear[1] / 255.0f, mauClear[2] / 255.0f, mauClear[3] / 255.0f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fill = _clearFill();
        mbDepthClear = true;
    }

    void _setViewport(const float* values)
    {
        glViewport(static_cast<GLint>(values[0]), static_cast<GLint>(muHeight - values[1] - values[3]),
                   static_cast<GLsizei>(values[2]), static_cast<GLsizei>(values[3]));
    }

    void _setBlend(uint32_t mode)
    {
        if (mode == kBlendAlpha)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
            glDisable(GL_BLEND);
    }

    void _bindTexture(const TexObj* texture)
    {
        mbTextured = texture && texture->mpPixels && texture->muSerial != 0;
        glUniform1i(miTextured, mbTextured ? 1 : 0);
        if (!mbTextured)
            return;
        STextureEntry& entry = mTextures[texture->muSerial];
        glActiveTexture(GL_TEXTURE0);
        if (entry.muName == 0)
            glGenTextures(1, &entry.muName);
        glBindTexture(GL_TEXTURE_2D, entry.muName);
        if (entry.muVersion == texture->muVersion)
            return;
        // First use, or changed since the last upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->muWidth, texture->muHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->mpPixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        entry.muVersion = texture->muVersion;
    }

    void _drawQuad(const Vertex* quad)
    {
        const Vertex triangles[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
        glBindVertexArray(muVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, muVertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(triangles), triangles);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        miFrameFill = kDrawn;
        mbDepthClear = false;
    }

    void _copyDisplay(bool clear)
    {
        if (!clear)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, muFrame);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, muDisplay);
            glBlitFramebuffer(0, 0, static_cast<GLint>(muWidth), static_cast<GLint>(muHeight), 0, 0,
                              static_cast<GLint>(muWidth), static_cast<GLint>(muHeight), GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, muFrame);
            miDisplayFill = miFrameFill;
            return;
        }
        // A copy followed by a clear leaves the display holding the frame and the
        // frame cleared: trading the two buffers' roles does the same without copying.
        std::swap(muFrame, muDisplay);
        std::swap(muFrameColour, muDisplayColour);
        std::swap(miFrameFill, miDisplayFill);
        if (miFrameFill == _clearFill() && mbDepthClear)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, muFrame);
            return; // nothing was drawn since it was cleared to this colour
        }
        GLboolean depthWrite = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        _clearFrame(muFrame, miFrameFill);
        glDepthMask(depthWrite);
    }

    void _release(uint32_t serial)
    {
        auto found = mTextures.find(serial);
        if (found == mTextures.end())
            return;
        glDeleteTextures(1, &found->second.muName);
        mTextures.erase(found);
    }

    unsigned int muWidth;
    unsigned int muHeight;
    GLuint muProgram = 0;
    GLint miProjection = -1;
    GLint miTextured = -1;
    GLuint muVertexArray = 0;
    GLuint muVertexBuffer = 0;
    GLuint muFrame = 0;
    GLuint muFrameColour = 0;
    GLuint muDisplay = 0;
    GLuint muDisplayColour = 0;
    uint8_t mauClear[4] = {0, 0, 0, 255};
    // What each buffer holds: a plain copy-clear colour (packed), or kDrawn.
    static constexpr int64_t kDrawn = -1;
    int64_t miFrameFill = kDrawn;
    int64_t miDisplayFill = kDrawn;
    bool mbDepthClear = false; // the shared depth buffer is untouched since its clear
    bool mbTextured = false;
    std::unordered_map<uint32_t, STextureEntry> mTextures;
};

} // namespace

Backend* CreateGlBackend(unsigned int frameWidth, unsigned int frameHeight)
{
    GlBackend* backend = new GlBackend(frameWidth, frameHeight);
    if (!backend->Create())
    {
        Log::Error("GlBackend", "the drawing resources could not be created");
        delete backend;
        return nullptr;
    }
    return backend;
}

void GlPresent(Backend* backend, unsigned int windowWidth, unsigned int windowHeight)
{
    if (backend)
        static_cast<GlBackend*>(backend)->Present(windowWidth, windowHeight);
}

bool GlReadDisplay(Backend* backend, uint8_t* rgba, unsigned int width, unsigned int height)
{
    return backend && static_cast<GlBackend*>(backend)->ReadDisplay(rgba, width, height);
}

} // namespace Gx
} // namespace Qorv
