/*
 * Makes copies out of the frame and runs full-screen passes on textures that stand for memory
 * addresses. AddTarget ties an address to a texture; Copy fills it from the frame, the passes
 * behind Run read and write it, SampledTexture gives it to draws and ReadBack encodes it into the
 * memory at its address. A target has up to two pairs of texture and frame buffer, and muCurrent
 * tells which holds the picture, so a pass can read one pair while it writes the other. Create
 * comes first. Within a pass the order is _begin, the sources and uniforms, then _draw, because
 * _begin sets the program that the uniforms go to.
 */
#include "platform/gx/GlScreenPasses.h"

#include "platform/Log.h"
#include "platform/gx/GxCopy.h"
#include "platform/gx/GxScreenPass.h"
#include "platform/gx/GxTexture.h"

// Defined ahead of the GL header, which otherwise leaves out the prototypes of the shader,
// frame-buffer and sampler functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace Qorv {
namespace Gx {

namespace {

// One triangle over the whole viewport.
const char* const kVertexSource = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texels as 8-bit integers, the stages' products (x k / 255 rounded, by
// shifts: exact for products up to 255 x 255), and the texel a fragment
// writes: uRows maps the GL row to the picture's, uSourceRows the source's
// (the frame's rows run from the bottom of a taller buffer, a target's from
// its first row). The programs branch on nothing, so no fragment pays for
// another's path.
const char* const kCommonSource = R"(#version 330 core
layout(location = 0, index = 0) out vec4 oColour;
uniform ivec2 uRows;
uniform ivec2 uSourceRows;
ivec4 fetch(sampler2D image, ivec2 at) { return ivec4(texelFetch(image, at, 0) * 255.0 + 0.5); }
ivec4 mulw(ivec4 value, int weight) { return ((value * weight + 128) * 257) >> 16; }
ivec3 mulw(ivec3 value, int weight) { return ((value * weight + 128) * 257) >> 16; }
int mulw(int value, int weight) { return ((value * weight + 128) * 257) >> 16; }
void put(ivec4 colour) { oColour = vec4(colour) / 255.0; }
ivec2 here() { return ivec2(int(gl_FragCoord.x), uRows.x + uRows.y * int(gl_FragCoord.y)); }
ivec2 sourceAt(ivec2 p) { return ivec2(p.x, uSourceRows.x + uSourceRows.y * p.y); }
const int kBlur[7] = int[7](2, 15, 62, 98, 62, 15, 2);
// A picture's region stretched over the frame by the texture unit's
// bilinear filter, clamped at the region's edges: uStretch is the region's
// size over the frame's, uEdge the region's size less half a texel, uTexel
// one over the texture's size.
uniform vec2 uStretch;
uniform vec2 uEdge;
uniform vec2 uTexel;
ivec4 stretched(sampler2D image, ivec2 at)
{
    vec2 t = clamp((vec2(at) + 0.5) * uStretch, vec2(0.5), uEdge);
    return ivec4(texture(image, t * uTexel) * 255.0 + 0.5);
}
)";

// A rectangle of the frame's colour as it is, from the GL pixel uFrom on.
const char* const kShowSource = R"(
uniform sampler2D uColour;
uniform ivec2 uFrom;
void main()
{
    oColour = texelFetch(uColour, ivec2(gl_FragCoord.xy) + uFrom, 0);
}
)";

// A rectangle of the frame's colour halved with the box filter (plain copies are blits).
const char* const kCopyBoxSource = R"(
uniform sampler2D uColour;
uniform ivec2 uFrom;
ivec4 colourAt(ivec2 p) { return fetch(uColour, sourceAt(p)); }
void main()
{
    ivec2 p = uFrom + ivec2(gl_FragCoord.xy) * 2;
    put((colourAt(p) + colourAt(p + ivec2(1, 0)) + colourAt(p + ivec2(0, 1)) + colourAt(p + ivec2(1, 1)) + 2) >> 2);
}
)";

// Into the glow: the 2 x 2 box of the extracts of every other source texel,
// then (uSpread) the first spreading pass, four taps on the texel itself.
const char* const kExtractSource = R"(
uniform sampler2D uSource;
uniform ivec2 uSourceSize;
uniform ivec3 uRgb;
uniform int uLow;
uniform int uHigh;
uniform int uSpread;
ivec4 extractOf(ivec4 t);
void main()
{
    ivec2 o = here();
    ivec4 sum = ivec4(0);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            sum += extractOf(
                fetch(uSource, sourceAt(clamp(2 * (2 * o + ivec2(dx, dy)) + 1, ivec2(0), uSourceSize - 1))));
    ivec4 glow = (sum + 2) >> 2;
    put(uSpread != 0 ? min(4 * mulw(glow, 64), ivec4(255)) : glow);
}
)";

// Weighs the channels into y, clamping after each addition, and keeps the texel when y lies
// strictly between uLow and uHigh. The colour is scaled by y and alpha becomes y. With weights 77,
// 150 and 29 a grey of 200 gives 60 + 118 + 23 = 201, so the result is 158 in each colour and 201
// in alpha; with uLow at 201 it is all zero.
const char* const kLuminanceSource = R"(
ivec4 extractOf(ivec4 t)
{
    int y = mulw(t.r, uRgb.r);
    y = min(y + mulw(t.g, uRgb.g), 255);
    y = min(y + mulw(t.b, uRgb.b), 255);
    int keep = int(y > uLow && uHigh > y);
    return ivec4(mulw(t.rgb, y), y) * keep;
}
)";

// Takes a colour away, stopping at 0, and keeps alpha: (100, 50, 255) less 64 in each channel is
// (36, 0, 191). The limits uLow and uHigh play no part here.
const char* const kSubtractSource = R"(
ivec4 extractOf(ivec4 t) { return ivec4(max(t.rgb - uRgb, ivec3(0)), t.a); }
)";

// Four diagonal taps at a distance of uPass, each weighted 64 / 255. They are clamped to the
// region in use, as the texture may be larger and hold other texels beyond it. Since each tap is
// rounded, a flat 255 sums to 4 x 64 = 256, which is why the sum is clamped.
const char* const kSpreadSource = R"(
uniform sampler2D uGlow;
uniform ivec2 uSize;
uniform int uPass;
void main()
{
    ivec2 o = here();
    ivec2 last = uSize - 1;
    ivec4 sum = mulw(fetch(uGlow, clamp(o + ivec2(-uPass, uPass), ivec2(0), last)), 64) +
                mulw(fetch(uGlow, clamp(o + ivec2(uPass, uPass), ivec2(0), last)), 64) +
                mulw(fetch(uGlow, clamp(o + ivec2(uPass, -uPass), ivec2(0), last)), 64) +
                mulw(fetch(uGlow, clamp(o + ivec2(-uPass, -uPass), ivec2(0), last)), 64);
    put(min(sum, ivec4(255)));
}
)";

// What the glow adds, blended onto the frame (one plus one, clamped): the
// glow at each weight, summed and clamped; alpha gains only the first.
const char* const kAddGlowSource = R"(
uniform sampler2D uGlow;
uniform int uWeights[65];
uniform int uCount;
void main()
{
    ivec4 g = stretched(uGlow, here());
    ivec4 first = mulw(g, uWeights[0]);
    ivec3 colour = first.rgb;
    for (int i = 1; i < uCount; ++i)
        colour += mulw(g.rgb, uWeights[i]);
    put(ivec4(min(colour, ivec3(255)), first.a));
}
)";

// Across at half size, taps four source texels apart on every other row, then the 2 x 2 box.
const char* const kAcrossSource = R"(
uniform sampler2D uSource;
uniform ivec2 uSourceSize;
ivec4 across(int hx, int row)
{
    ivec4 v = ivec4(0);
    for (int i = 0; i < 7; ++i)
        v += mulw(fetch(uSource, sourceAt(ivec2(clamp(2 * hx + 1 + 4 * (i - 3), 0, uSourceSize.x - 1), row))),
                  kBlur[i]);
    return min(v, ivec4(255));
}
void main()
{
    ivec2 o = here();
    ivec4 sum = ivec4(0);
    for (int dy = 0; dy < 2; ++dy)
    {
        int row = min(2 * (2 * o.y + dy) + 1, uSourceSize.y - 1);
        sum += across(2 * o.x, row) + across(2 * o.x + 1, row);
    }
    put((sum + 2) >> 2);
}
)";

// The vertical half of the blur: seven neighbouring rows, clamped at the region's first and last.
// The weights add up to 256, so a flat 255 reaches 256 before the clamp. The source is a target,
// whose rows already run from the first, so no row is turned.
const char* const kDownSource = R"(
uniform sampler2D uAcross;
uniform ivec2 uSize;
void main()
{
    ivec2 o = here();
    ivec4 v = ivec4(0);
    for (int i = 0; i < 7; ++i)
        v += mulw(fetch(uAcross, ivec2(o.x, clamp(o.y + i - 3, 0, uSize.y - 1))), kBlur[i]);
    put(min(v, ivec4(255)));
}
)";

// Blended onto the frame with the second colour as the frame's weight: the
// blur x f / 255 plus the frame x (255 - f) / 255, each rounded, clamped. A
// factor of 0 leaves the frame's texel as it is.
const char* const kDepthMixSource = R"(
layout(location = 0, index = 1) out vec4 oKeep;
uniform sampler2D uDepth;
uniform sampler2D uBlur;
uniform vec3 uFog;
uniform int uFactor[256];
void main()
{
    float z = texelFetch(uDepth, ivec2(gl_FragCoord.xy), 0).r;
    float factor = clamp(uFog.x / (uFog.y - z) - uFog.z, 0.0, 1.0);
    int f = uFactor[int(factor * 255.0 + 0.5)];
    put(mulw(stretched(uBlur, here()), f));
    oKeep = vec4(float(255 - f) / 255.0);
}
)";

// A failure is logged and the shader's name returned all the same; the link that follows then
// fails.
GLuint compile(GLenum kind, const std::string& source)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error("GlBackend", "a screen-pass shader does not compile: %s", log);
    }
    return shader;
}

// Puts kCommonSource before the pass's own text. It carries the #version line, which GLSL wants
// ahead of everything else, so the pass sources have none of their own. Returns 0 when the program
// does not link.
GLuint link(const std::string& fragment)
{
    const GLuint program = glCreateProgram();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, kCommonSource + fragment);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    Log::Error("GlBackend", "a screen-pass program does not link");
    glDeleteProgram(program);
    return 0;
}

// Reads an address stored as two words, the low one first, and returns the number of words used,
// so that a caller can step over them.
uint32_t readAddressWords(const uint32_t* at, const void** address)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. The words 0x2000
    // and 0x1 give 0x100002000.
    const uint64_t value = at[0] | (static_cast<uint64_t>(at[1]) << 32);
    *address = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
    return 2;
}

// Gives -1 for a uniform the current pass does not use, and GL ignores uploads to -1. This lets
// _begin and _bindSource set uRows or uSourceSize without knowing which program needs them.
GLint location(GLuint program, const char* name)
{
    return glGetUniformLocation(program, name);
}

} // namespace

// Takes the GL names of the frame's objects and builds what the passes share. False when a program
// does not link or the colour-only frame buffer is incomplete.
bool GlScreenPasses::Create(uint32_t efbFrame, uint32_t efbColour, uint32_t efbDepth)
{
    muEfbFrame = efbFrame;
    muEfbColour = efbColour;
    muEfbDepth = efbDepth;
    // In the order of EProgram, because _begin uses that value as the index into maProgram. The
    // two extracting programs join a main that calls extractOf with one definition of it each.
    const std::string sources[kNumPrograms] = {kShowSource,
                                               kCopyBoxSource,
                                               std::string(kExtractSource) + kLuminanceSource,
                                               std::string(kExtractSource) + kSubtractSource,
                                               kSpreadSource,
                                               kAddGlowSource,
                                               kAcrossSource,
                                               kDownSource,
                                               kDepthMixSource};
    bool built = true;
    for (uint32_t i = 0; i < kNumPrograms; ++i)
    {
        // The loop goes on after a failure, so each program that does not link is logged.
        maProgram[i] = link(sources[i]);
        built = built && maProgram[i] != 0;
    }
    // A core profile draws nothing without a vertex array bound, even though the vertex shader
    // makes its corners from gl_VertexID and reads no attributes.
    glGenVertexArrays(1, &muVertexArray);
    // The frame's colour alone, for the passes that write it while reading its depth.
    glGenFramebuffers(1, &muEfbColourFrame);
    glBindFramebuffer(GL_FRAMEBUFFER, muEfbColourFrame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, efbColour, 0);
    built = built && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A sampler object overrides the filter of the texture on its unit. The targets' textures stay
    // on GL_NEAREST, and _stretched binds this one where a pass needs bilinear filtering.
    glGenSamplers(1, &muLinear);
    glSamplerParameteri(muLinear, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(muLinear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(muLinear, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(muLinear, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return built;
}

// Matches just the address a target was added with; an address further inside its image finds
// nothing.
GlScreenPasses::STarget* GlScreenPasses::_find(const void* address)
{
    auto found = mTargets.find(reinterpret_cast<uintptr_t>(address));
    return found == mTargets.end() ? nullptr : &found->second;
}

const GlScreenPasses::STarget* GlScreenPasses::_find(const void* address) const
{
    auto found = mTargets.find(reinterpret_cast<uintptr_t>(address));
    return found == mTargets.end() ? nullptr : &found->second;
}

// Makes one pair of texture and frame buffer, cleared to zero, unless it exists. It leaves its own
// frame buffer bound and changes the scissor, the masks and the clear values, so a pass has to
// call it before _begin.
void GlScreenPasses::_makePair(STarget& target, uint32_t index)
{
    if (target.maTexture[index] != 0)
        return;
    const bool depth = target.muFormat == kCopyZ24;
    glGenTextures(1, &target.maTexture[index]);
    glBindTexture(GL_TEXTURE_2D, target.maTexture[index]);
    if (depth)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(target.muWidth),
                     static_cast<GLsizei>(target.muHeight), 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(target.muWidth),
                     static_cast<GLsizei>(target.muHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (target.muFormat == kCopyI8) // the copy keeps the colour; the texture reads as its red
    {
        // The swizzle works on texture reads in shaders, where all four channels, alpha included,
        // give red. glReadPixels does not go through it and still sees the whole colour.
        const GLint red[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, red);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Level 0 is the only one there is, and this says so, which keeps the texture complete under a
    // mipmapping filter too.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &target.maFrame[index]);
    glBindFramebuffer(GL_FRAMEBUFFER, target.maFrame[index]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target.maTexture[index], 0);
    // With no colour attached, the frame buffer would count as incomplete in GL 3.3 if it still
    // named a colour buffer to draw or read. The setting belongs to the frame buffer, so once is
    // enough.
    if (depth)
    {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glDisable(GL_SCISSOR_TEST);
    // A clear obeys the scissor and the write masks; values left over from a draw could leave part
    // of the new texture undefined.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.0);
    glClear(depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

// Refuses a null address, an empty size and sides above 4096 with a warning; the address is then
// no target, and Copy and ReadBack return false for it.
void GlScreenPasses::AddTarget(const void* address, uint32_t width, uint32_t height, uint32_t format, uint32_t serial)
{
    if (!address || width == 0 || height == 0 || width > 4096 || height > 4096)
    {
        Log::Warning("GlBackend", "copy target of %ux%u at %p refused", width, height, address);
        return;
    }
    // A new target at a known address replaces the old one. Its GL objects go first, since
    // overwriting the map entry would lose their names.
    if (STarget* old = _find(address))
        Release(old->muSerial);
    STarget target = {};
    target.muWidth = width;
    target.muHeight = height;
    target.muFormat = format;
    target.muSerial = serial;
    // The const is dropped because ReadBack writes the encoded picture to this address.
    target.mpImage = const_cast<void*>(address);
    // Only pair 0 is made now; the other waits for a spreading or blurring pass, so a target that
    // is merely copied into costs one texture.
    _makePair(target, 0);
    mTargets[reinterpret_cast<uintptr_t>(address)] = target;
}

// Walks the whole map, which is sorted by address and not by serial. An unknown serial changes
// nothing.
void GlScreenPasses::Release(uint32_t serial)
{
    for (auto at = mTargets.begin(); at != mTargets.end(); ++at)
    {
        if (at->second.muSerial != serial)
            continue;
        // Both pairs without a test: GL ignores the name 0 of a pair that was not made.
        for (uint32_t i = 0; i < 2; ++i)
        {
            glDeleteFramebuffers(1, &at->second.maFrame[i]);
            glDeleteTextures(1, &at->second.maTexture[i]);
        }
        // Erasing makes the iterator invalid, so the loop must not go on from here.
        mTargets.erase(at);
        return;
    }
}

// Returns 0 when no colour target matches the texture. The name can change with the next spreading
// pass, which switches pairs, so it should be asked for again and not kept.
uint32_t GlScreenPasses::SampledTexture(const TexObj& texture) const
{
    if (mTargets.empty())
        return 0;
    const STarget* target = _find(texture.mpPixels);
    // The size has to agree as well as the address: a target of 320 x 240 read as a texture of 160
    // x 120 gives 0.
    if (!target || target->muFormat == kCopyZ24 || target->muWidth != texture.muWidth ||
        target->muHeight != texture.muHeight)
        return 0;
    return target->maTexture[target->muCurrent];
}

// Readies GL for one pass and returns its program. A null output means the frame's colour. The
// triangle covers the whole viewport, so width and height are exactly the region written.
GLuint GlScreenPasses::_begin(EProgram program, const STarget* output, uint32_t pair, uint32_t width, uint32_t height)
{
    const GLuint name = maProgram[program];
    glUseProgram(name);
    glBindVertexArray(muVertexArray);
    // State left by earlier draws would clip, blend, cull or mask the output, and dithering could
    // alter the integer results.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (output)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, output->maFrame[pair]);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        // A target's GL row y is row y of the picture.
        glUniform2i(location(name, "uRows"), 0, 1);
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, muEfbColourFrame);
        // The picture's top lies at the highest GL rows. In a buffer of 500 rows a picture 400
        // high starts at GL row 100, and GL row 499 is its row 0, which is what uRows then works
        // out.
        glViewport(0, static_cast<GLint>(kEfbMaxHeight - height), static_cast<GLsizei>(width),
                   static_cast<GLsizei>(height));
        glUniform2i(location(name, "uRows"), static_cast<GLint>(kEfbMaxHeight - 1), -1);
    }
    // Kept for _source, _bindSource and _stretched, which look their uniforms up in it.
    muCurrentProgram = name;
    return name;
}

// Binds a texture to the pass's unit for the slot. The sampler uniform takes the unit's number,
// not the texture's name.
void GlScreenPasses::_source(uint32_t slot, uint32_t texture, const char* name)
{
    glActiveTexture(GL_TEXTURE0 + kFirstUnit + slot);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(location(muCurrentProgram, name), static_cast<GLint>(kFirstUnit + slot));
}

// The source in slot as a region width x height stretched over the frame, filtered.
void GlScreenPasses::_stretched(uint32_t slot, const STarget& image, uint32_t width, uint32_t height,
                                uint32_t frameWidth, uint32_t frameHeight, const char* name)
{
    _source(slot, image.maTexture[image.muCurrent], name);
    // Holds until _draw takes it off again.
    glBindSampler(kFirstUnit + slot, muLinear);
    const GLuint program = muCurrentProgram;
    // For a region of 160 x 120 over a frame of 640 x 480 the stretch is 0.25. Column 0 maps to
    // 0.125 and is clamped to 0.5; column 639 maps to 159.875 and is clamped to 159.5. Without
    // that edge the filter would mix in texels beyond the region.
    glUniform2f(location(program, "uStretch"), float(width) / float(frameWidth), float(height) / float(frameHeight));
    glUniform2f(location(program, "uEdge"), float(width) - 0.5f, float(height) - 0.5f);
    // Divides by the whole texture's size, not the region's, because texture() counts 0 to 1 over
    // the whole texture.
    glUniform2f(location(program, "uTexel"), 1.0f / float(image.muWidth), 1.0f / float(image.muHeight));
}

void GlScreenPasses::_draw()
{
    // The three vertices come out at (-1, -1), (3, -1) and (-1, 3), a triangle that contains the
    // whole viewport.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // A sampler left on a unit would override the filter of whatever texture is bound there next.
    for (uint32_t slot = 0; slot < 3; ++slot)
        glBindSampler(kFirstUnit + slot, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Copies a rectangle of the frame, measured from the picture's top left, into a target. False
// means that the address is no target; true is returned for a target even when the copy is refused
// with a warning.
bool GlScreenPasses::Copy(const void* destination, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                          uint32_t format, bool box)
{
    STarget* target = _find(destination);
    if (!target)
        return false;
    const bool depth = target->muFormat == kCopyZ24;
    // Depth and colour cannot be turned into each other by a blit, so a mismatch leaves the target
    // as it was.
    if (depth != (format == kCopyZ24))
    {
        Log::Warning("GlBackend", "a %s copy into a %s copy target is not made", depth ? "colour" : "depth",
                     depth ? "depth" : "colour");
        return true;
    }
    uint32_t outWidth = box ? width / 2 : width, outHeight = box ? height / 2 : height;
    // Cuts the copy to the target instead of scaling it: a box copy of 640 x 480 is 320 x 240, and
    // a target 256 wide gets its first 256 columns.
    outWidth = outWidth < target->muWidth ? outWidth : target->muWidth;
    outHeight = outHeight < target->muHeight ? outHeight : target->muHeight;
    if (box && depth)
    {
        Log::Warning("GlBackend", "a box-filtered depth copy into a copy target is not made");
        return true;
    }
    if (box)
    {
        // Writes straight into the current pair, as the source is the frame and not the target.
        const GLuint program = _begin(kProgramCopyBox, target, target->muCurrent, outWidth, outHeight);
        _source(0, muEfbColour, "uColour");
        glUniform2i(location(program, "uSourceRows"), static_cast<GLint>(kEfbMaxHeight - 1), -1);
        // In picture coordinates, which the shader turns into GL rows through uSourceRows. With
        // left 16 and top 8, output texel (3, 2) averages columns 22 and 23 of rows 12 and 13.
        glUniform2i(location(program, "uFrom"), static_cast<GLint>(left), static_cast<GLint>(top));
        _draw();
        return true;
    }
    // A blit, turned over: the frame's rows run from the bottom, a target's from its first.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, muEfbFrame);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->maFrame[target->muCurrent]);
    // The lowest GL row of the rectangle. With 500 rows, top 20 and a height of 100 it is 380, so
    // GL rows 380 to 479 are read. The destination runs from outHeight down to 0, which puts GL
    // row 479, the picture's row 20, into row 0 of the target.
    const GLint bottom = static_cast<GLint>(kEfbMaxHeight - top - outHeight);
    // Both rectangles have the same size, so nothing is scaled; GL accepts no filter but
    // GL_NEAREST for depth.
    glBlitFramebuffer(static_cast<GLint>(left), bottom, static_cast<GLint>(left + outWidth),
                      bottom + static_cast<GLint>(outHeight), 0, static_cast<GLint>(outHeight),
                      static_cast<GLint>(outWidth), 0, depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
}

// Draws a rectangle of the frame's colour into another frame buffer from its corner on. Here left
// and bottom are GL pixels, and the rows keep their order.
void GlScreenPasses::DrawFrame(uint32_t frame, uint32_t left, uint32_t bottom, uint32_t width, uint32_t height)
{
    const GLuint program = _begin(kProgramShow, nullptr, 0, width, height);
    // Comes after _begin, whose null output has just bound the frame itself; both the frame buffer
    // and the viewport are replaced.
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    _source(0, muEfbColour, "uColour");
    glUniform2i(location(program, "uFrom"), static_cast<GLint>(left), static_cast<GLint>(bottom));
    _draw();
}

// Encodes a target's current picture into the memory at its address. True means the address is a
// target, even if its format is one that is not written. The read makes the CPU wait for the GL
// work before it.
bool GlScreenPasses::ReadBack(const void* address)
{
    STarget* target = _find(address);
    if (!target)
        return false;
    const size_t texels = size_t(target->muWidth) * target->muHeight;
    // The scratch buffers grow to the largest target read so far and are used again.
    if (mRows.size() < texels * 4)
        mRows.resize(texels * 4);
    // A target's rows run from the picture's first, so the rows read need no turning.
    glBindFramebuffer(GL_FRAMEBUFFER, target->maFrame[target->muCurrent]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const uint32_t* depth = nullptr;
    if (target->muFormat == kCopyZ24)
    {
        if (mDepth.size() < texels)
            mDepth.resize(texels);
        glReadPixels(0, 0, static_cast<GLsizei>(target->muWidth), static_cast<GLsizei>(target->muHeight),
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, mDepth.data());
        // GL scales depth to the full 32 bits, so the upper 24 are the value: 0xFFFFFF00 becomes
        // 0xFFFFFF.
        for (size_t i = 0; i < texels; ++i) // 32-bit depth to 24
            mDepth[i] >>= 8;
        depth = mDepth.data();
    }
    else
        glReadPixels(0, 0, static_cast<GLsizei>(target->muWidth), static_cast<GLsizei>(target->muHeight), GL_RGBA,
                     GL_UNSIGNED_BYTE, mRows.data());
    const auto format = static_cast<ECopyFmt>(target->muFormat);
    // For a colour target depth is still null here. In any other format the memory stays
    // untouched.
    if (format == kCopyI8 || format == kCopyRGBA8 || format == kCopyZ24 || format == kCopyLinearRGBA8)
        EncodeTexCopy(mRows.data(), depth, target->muWidth, target->muHeight, format, target->mpImage);
    else
        Log::Warning("GlBackend", "copy target in texture format %u is not read back", target->muFormat);
    return true;
}

// Runs one screen command. The length is tested here because the passes index the payload without
// a check of their own; a payload that is null or too short is dropped silently.
void GlScreenPasses::Run(ECommand kind, const uint32_t* payload, uint32_t words)
{
    const uint32_t needed = kind == kCmdScreenExtract         ? kScreenExtractWords
                            : kind == kCmdScreenSpread        ? kScreenSpreadWords
                            : kind == kCmdScreenAddGlow       ? kScreenAddGlowWords
                            : kind == kCmdScreenBlurAndShrink ? kScreenBlurAndShrinkWords
                                                              : kScreenDepthMixWords;
    if (!payload || words < needed)
        return;
    // A kind outside these five was measured against the depth mix's length above and does nothing
    // here.
    switch (static_cast<uint32_t>(kind))
    {
        case kCmdScreenExtract:
            _extract(payload);
            break;
        case kCmdScreenSpread:
            _spread(payload);
            break;
        case kCmdScreenAddGlow:
            _addGlow(payload);
            break;
        case kCmdScreenBlurAndShrink:
            _blurAndShrink(payload);
            break;
        case kCmdScreenDepthMix:
            _depthMix(payload);
            break;
        default:
            break;
    }
}

// A colour target's picture, or null.
const GlScreenPasses::STarget* GlScreenPasses::_colour(const void* address) const
{
    const STarget* target = _find(address);
    return target && target->muFormat != kCopyZ24 ? target : nullptr;
}

// Reads a source from the payload: a colour target, or the frame (address 0)
// of the size given; false when it is neither.
bool GlScreenPasses::_readSource(const uint32_t*& at, SSource& source) const
{
    const void* address = nullptr;
    // The pointer is the caller's own, so it ends up behind the address and the size, at the next
    // field.
    at += readAddressWords(at, &address);
    // The size words are stepped over for a target too, but its own size is used instead.
    const uint32_t width = at[0], height = at[1];
    at += 2;
    if (!address)
    {
        if (width == 0 || height == 0 || width > kEfbWidth || height > kEfbMaxHeight)
            return false;
        // The last two values are the first GL row and the step for sourceAt: with 500 rows,
        // picture row 3 is GL row 499 - 3 = 496.
        source = {muEfbColour, width, height, static_cast<int>(kEfbMaxHeight - 1), -1};
        return true;
    }
    const STarget* target = _colour(address);
    if (!target)
        return false;
    // The whole target, read from its current pair, with the rows as they are.
    source = {target->maTexture[target->muCurrent], target->muWidth, target->muHeight, 0, 1};
    return true;
}

void GlScreenPasses::_bindSource(uint32_t slot, const SSource& source, const char* name)
{
    _source(slot, source.muTexture, name);
    glUniform2i(location(muCurrentProgram, "uSourceRows"), source.miFirstRow, source.miRowStep);
    glUniform2i(location(muCurrentProgram, "uSourceSize"), static_cast<GLint>(source.muWidth),
                static_cast<GLint>(source.muHeight));
}

// Writes a quarter-size extract of the source into the glow: glow column 3 averages source columns
// 13 and 15, clamped at the source's edge. The payload has the source, the glow's address, the
// size to write, the mode, the packed colour, the two limits and the spread flag.
void GlScreenPasses::_extract(const uint32_t* at)
{
    SSource source;
    const void* glowAddress = nullptr;
    if (!_readSource(at, source))
        return;
    at += readAddressWords(at, &glowAddress);
    const STarget* glow = _colour(glowAddress);
    const uint32_t width = at[0], height = at[1];
    // Reading the texture that is being written is undefined in GL, and this pass does not use the
    // other pair, so a glow that is its own source is dropped.
    if (!glow || source.muTexture == glow->maTexture[glow->muCurrent] || width == 0 || height == 0 ||
        width > glow->muWidth || height > glow->muHeight)
        return;
    const GLuint program =
        _begin(at[2] == 0 ? kProgramLuminance : kProgramSubtract, glow, glow->muCurrent, width, height);
    _bindSource(0, source, "uSource");
    // Red is in the lowest byte: 0x00302010 gives 16, 32 and 48.
    glUniform3i(location(program, "uRgb"), static_cast<GLint>(at[3] & 0xFF), static_cast<GLint>((at[3] >> 8) & 0xFF),
                static_cast<GLint>((at[3] >> 16) & 0xFF));
    glUniform1i(location(program, "uLow"), static_cast<GLint>(at[4]));
    glUniform1i(location(program, "uHigh"), static_cast<GLint>(at[5]));
    // With the flag set, a glow of 202 becomes 4 x 51 = 204, the rounding of four taps on one
    // texel.
    glUniform1i(location(program, "uSpread"), at[6] != 0 ? 1 : 0);
    _draw();
}

// Spreads the glow once more. The const is dropped because the pass may make a pair and changes
// muCurrent.
void GlScreenPasses::_spread(const uint32_t* at)
{
    const void* glowAddress = nullptr;
    at += readAddressWords(at, &glowAddress);
    STarget* glow = const_cast<STarget*>(_colour(glowAddress));
    const uint32_t width = at[0], height = at[1];
    if (!glow || width == 0 || height == 0 || width > glow->muWidth || height > glow->muHeight)
        return;
    // Into the other pair, which then holds the picture.
    _makePair(*glow, _other(*glow));
    const GLuint program = _begin(kProgramSpread, glow, _other(*glow), width, height);
    _source(0, glow->maTexture[glow->muCurrent], "uGlow");
    glUniform2i(location(program, "uSize"), static_cast<GLint>(width), static_cast<GLint>(height));
    // The distance of the taps in texels: a value of 2 reads the four texels at two across and two
    // up or down.
    glUniform1i(location(program, "uPass"), static_cast<GLint>(at[2]));
    _draw();
    // Switched after the draw, as the source was the old pair. Just width x height texels were
    // written; outside them the new picture holds what that pair had before.
    glow->muCurrent = _other(*glow);
}

// Adds the glow, stretched over the frame, once for each weight, all in a single draw.
void GlScreenPasses::_addGlow(const uint32_t* at)
{
    const void* glowAddress = nullptr;
    at += readAddressWords(at, &glowAddress);
    const STarget* glow = _colour(glowAddress);
    const uint32_t width = at[0], height = at[1], frameWidth = at[2], frameHeight = at[3], count = at[4];
    // The count must fit the array below, and it may not be 0, since the shader reads the first
    // weight in any case.
    if (!glow || width == 0 || height == 0 || width > glow->muWidth || height > glow->muHeight || frameWidth == 0 ||
        frameHeight == 0 || frameWidth > kEfbWidth || frameHeight > kEfbMaxHeight || count == 0 ||
        count > kMaxGlowWeights)
        return;
    const GLuint program = _begin(kProgramAddGlow, nullptr, 0, frameWidth, frameHeight);
    _stretched(0, *glow, width, height, frameWidth, frameHeight, "uGlow");
    GLint weights[kMaxGlowWeights];
    // Only the low byte of each word counts, so 0x1FF is a weight of 255.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = static_cast<GLint>(at[5 + i] & 0xFF);
    glUniform1iv(location(program, "uWeights"), static_cast<GLsizei>(count), weights);
    glUniform1i(location(program, "uCount"), static_cast<GLint>(count));
    // Has to follow _begin, which turns blending off. A glow of 100 with weights 255 and 128 adds
    // 100 + 50 = 150; on a frame value of 120 that makes 270, which the frame buffer clamps to
    // 255.
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    _draw();
    glDisable(GL_BLEND);
}

// Blurs the source into the destination at a quarter of its size, in two draws.
void GlScreenPasses::_blurAndShrink(const uint32_t* at)
{
    SSource source;
    const void* destinationAddress = nullptr;
    if (!_readSource(at, source))
        return;
    // The address is the last field, so the word count is not needed.
    readAddressWords(at, &destinationAddress);
    STarget* destination = const_cast<STarget*>(_colour(destinationAddress));
    // A source that is the destination's own picture ends the pass with nothing drawn.
    if (!destination || source.muTexture == destination->maTexture[destination->muCurrent])
        return;
    // Rounded down: 640 x 480 becomes 160 x 120, and a source under four texels in either
    // direction is dropped.
    const uint32_t width = source.muWidth / 4, height = source.muHeight / 4;
    if (width == 0 || height == 0 || width > destination->muWidth || height > destination->muHeight)
        return;
    // Across into the destination's other pair, then down into the picture.
    _makePair(*destination, _other(*destination));
    // The first draw blurs along the rows and does the whole shrinking; the second blurs down the
    // columns at the final size.
    _begin(kProgramAcross, destination, _other(*destination), width, height);
    _bindSource(0, source, "uSource");
    _draw();
    // Begun anew, since the program and the frame buffer both change. The result lands in the
    // current pair, so muCurrent stays and the other pair is mere scratch.
    const GLuint program = _begin(kProgramDown, destination, destination->muCurrent, width, height);
    _source(0, destination->maTexture[_other(*destination)], "uAcross");
    glUniform2i(location(program, "uSize"), static_cast<GLint>(width), static_cast<GLint>(height));
    _draw();
}

// Mixes the blurred picture into the frame by a factor taken from each pixel's depth. The payload
// has the blur's address, its region, the frame's size, three floats and a table of 256 bytes.
void GlScreenPasses::_depthMix(const uint32_t* at)
{
    const void* blurAddress = nullptr;
    at += readAddressWords(at, &blurAddress);
    const STarget* blur = _colour(blurAddress);
    const uint32_t width = at[0], height = at[1], frameWidth = at[2], frameHeight = at[3];
    if (!blur || width == 0 || height == 0 || width > blur->muWidth || height > blur->muHeight || frameWidth == 0 ||
        frameHeight == 0 || frameWidth > kEfbWidth || frameHeight > kEfbMaxHeight)
        return;
    const GLuint program = _begin(kProgramDepthMix, nullptr, 0, frameWidth, frameHeight);
    // The frame's depth can be read here because _begin bound the frame buffer that has the colour
    // alone.
    _source(0, muEfbDepth, "uDepth");
    _stretched(1, *blur, width, height, frameWidth, frameHeight, "uBlur");
    float fog[3];
    // The floats lie in the words as bits, so they are copied and not converted.
    std::memcpy(fog, at + 4, sizeof(fog));
    // The shader takes x / (y - z) - z', with z the depth and z' the third value, clamped to 0 to
    // 1. For (0.5, 1.5, 0.5) a depth of 0.5 gives 0, and a depth of 1 gives 0.5, which picks table
    // entry 128.
    glUniform3f(location(program, "uFog"), fog[0], fog[1], fog[2]);
    GLint factors[256];
    for (int i = 0; i < 256; ++i)
        factors[i] = static_cast<GLint>((at[7 + i / 4] >> (8 * (i % 4))) & 0xFF);
    glUniform1iv(location(program, "uFactor"), 256, factors);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The frame is multiplied by the shader's second output, 255 - f. With f = 51 a blur of 200
    // adds 40 and a frame value of 100 keeps 80, which makes 120.
    glBlendFunc(GL_ONE, GL_SRC1_COLOR);
    _draw();
    glDisable(GL_BLEND);
}

} // namespace Gx
} // namespace Qorv
