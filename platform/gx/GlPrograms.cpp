/*
 * Turns the packed key of a drawing state into a linked GL program and loads that state's
 * constants into it. Use brings the cursor's key up to date, asks the cache for an index into
 * maPrograms and builds the program on a miss; then it makes the program current and uploads the
 * projection and the constants. The index handed to the cache has to be the place where _build
 * appends, so each insertion is followed by one build. A program that fails to link is kept with
 * the name 0, so its key is not compiled again.
 */
#include "platform/gx/GlPrograms.h"
#include "platform/Log.h"

// Has to stand before the include: the GL extension header declares function prototypes only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <atomic>
#include <cstring>
#include <string>

namespace Qorv {
namespace Gx {

namespace {

// Atomic, so that the count can be read on another thread than the one that links.
std::atomic<uint32_t> gCompiled{0};

// Returns the shader's name even when it does not compile; the link then fails, and link turns
// that into 0.
GLuint compileShader(GLenum kind, const std::string& source)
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
        Log::Error("GlBackend", "generated shader does not compile: %s", log);
    }
    return shader;
}

// Returns the program's name, or 0 when linking fails.
GLuint link(const ProgramKey& key)
{
    const GLuint program = glCreateProgram();
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, GenerateVertexSource(key));
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, GenerateFragmentSource(key));
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes when its program does, so its
    // name need not be kept.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // Counted before the link status is known, so failed programs count too.
    ++gCompiled;
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    glDeleteProgram(program);
    return 0;
}

// The uniforms loadConstants fills, in Program::maiConstants order.
const char* const kConstantNames[] = {"uTevReg",   "uKonst",  "uAlphaRef",   "uFog",      "uFogColor",
                                      "uTexBound", "uAmb",    "uMat",        "uLightPos", "uLightDir",
                                      "uLightA",   "uLightK", "uLightColor", "uTexMtx",   "uIndMtx"};
// Checks the number of names but not their order: the fixed indices l[0] to l[14] in loadConstants
// have to be kept in step with the table by hand.
static_assert(sizeof(kConstantNames) / sizeof(kConstantNames[0]) ==
                  sizeof(GlPrograms::Program::maiConstants) / sizeof(int),
              "one location per constant");

// Gives -1 for a uniform the program does not use. GL ignores an upload to location -1, so the
// callers need no test.
GLint at(GLuint program, const char* name)
{
    return glGetUniformLocation(program, name);
}

// The program must already be current, since glUniform writes to the current one. Everything is
// uploaded on each call; nothing is compared with earlier values.
void loadConstants(const GlPrograms::Program& program, const State& s, uint32_t boundTextureMaps,
                   const GlPrograms::Texturing& texturing)
{
    const int* l = program.maiConstants;
    GLint registers[16], konst[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Four vectors of four in a row: component 1 of register 2 lands at index 9.
            registers[r * 4 + c] = s.maaTevColor[r][c];
            konst[r * 4 + c] = s.maaTevKColor[r][c];
        }
    glUniform4iv(l[0], 4, registers);
    glUniform4iv(l[1], 4, konst);
    const GLint refs[2] = {s.muAlphaRef0, s.muAlphaRef1};
    glUniform1iv(l[2], 2, refs);
    glUniform4f(l[3], s.mafFog[0], s.mafFog[1], s.mafFog[2], s.mafFog[3]);
    glUniform4i(l[4], s.mauFogColor[0], s.mauFogColor[1], s.mauFogColor[2], s.mauFogColor[3]);
    glUniform1i(l[5], static_cast<GLint>(boundTextureMaps));
    float ambient[8], material[8];
    for (int i = 0; i < 8; ++i)
    {
        // Both channels in one array: i = 6 is channel 1, component 2. A stored 255 becomes 1.0.
        ambient[i] = s.maaChanAmbColor[i / 4][i % 4] / 255.0f;
        material[i] = s.maaChanMatColor[i / 4][i % 4] / 255.0f;
    }
    glUniform4fv(l[6], 2, ambient);
    glUniform4fv(l[7], 2, material);
    float positions[3 * kMaxLights], directions[3 * kMaxLights], angles[3 * kMaxLights], distances[3 * kMaxLights];
    float colours[4 * kMaxLights];
    for (uint32_t n = 0; n < kMaxLights; ++n)
    {
        const LightObj& light = s.maLights[n];
        for (int c = 0; c < 3; ++c)
        {
            // One array per light property, three floats a light, as glUniform3fv reads them:
            // component 1 of light 2 is at index 7.
            positions[n * 3 + c] = light.mafPosition[c];
            directions[n * 3 + c] = light.mafDirection[c];
            angles[n * 3 + c] = light.mafAngle[c];
            distances[n * 3 + c] = light.mafDistance[c];
        }
        for (int c = 0; c < 4; ++c)
            colours[n * 4 + c] = light.mauColor[c] / 255.0f;
    }
    glUniform3fv(l[8], kMaxLights, positions);
    glUniform3fv(l[9], kMaxLights, directions);
    glUniform3fv(l[10], kMaxLights, angles);
    glUniform3fv(l[11], kMaxLights, distances);
    glUniform4fv(l[12], kMaxLights, colours);
    // Each row of a matrix is one vec4 of the uniform, so row r of coordinate g is element 3 * g +
    // r.
    glUniform4fv(l[13], 3 * kMaxTexGens, &texturing.maafTexMtx[0][0]);
    float indirect[6 * 3];
    // Three matrices of two rows of three floats are 18 floats in a run; row r of matrix m becomes
    // element 2 * m + r.
    std::memcpy(indirect, texturing.maafIndMtx, sizeof(indirect));
    glUniform3fv(l[14], 6, indirect);
}

} // namespace

uint32_t GlProgramsCompiled()
{
    return gCompiled.load();
}

// Looks a whole key up without the cursor, as the fixed form needs. The pointer returned leads
// into maPrograms, so it holds only until a later build, which may move the vector.
const GlPrograms::Program* GlPrograms::_find(const ProgramKey& key)
{
    uint32_t index = mCache.Find(key);
    if (index == ProgramCache::kNone)
    {
        index = static_cast<uint32_t>(maPrograms.size());
        mCache.Insert(key, index);
        return _build(key);
    }
    // The name 0 marks a build that failed earlier: null again, with no second attempt.
    return maPrograms[index].muName != 0 ? &maPrograms[index] : nullptr;
}

// Links the key's program as the next one, the index the cache was given.
const GlPrograms::Program* GlPrograms::_build(const ProgramKey& key)
{
    Program program;
    program.muName = link(key);
    if (program.muName != 0)
    {
        const GLuint p = program.muName;
        program.miProjection = at(p, "uProjection");
        program.miModel = at(p, "uModel");
        program.miNormalMtx = at(p, "uNormalMtx");
        program.miAlphaTest = at(p, "uAlphaTest");
        for (size_t i = 0; i < sizeof(kConstantNames) / sizeof(kConstantNames[0]); ++i)
            program.maiConstants[i] = at(p, kConstantNames[i]);
        // glUniform1iv below needs the program current. The sampler units are set once, as a
        // program keeps its uniform values: element i of uTex reads unit i.
        glUseProgram(p);
        const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        glUniform1iv(at(p, "uTex"), 8, units);
    }
    else
        Log::Error("GlBackend", "a generated program does not link; its draws are skipped");
    // Appended after a failed link as well; otherwise later programs would sit one place before
    // the index the cache holds for them.
    maPrograms.push_back(program);
    return program.muName != 0 ? &maPrograms.back() : nullptr;
}

const GlPrograms::Program* GlPrograms::Use(const State& state, bool fixed, uint32_t keyParts,
                                           const float projection[16], uint32_t boundTextureMaps,
                                           const Texturing& texturing)
{
    ProgramKey& key = mCursor.mKey;
    // The commands do not report changes of the texturing words, so they are compared here, and
    // the cursor's key is edited in place.
    if (std::memcmp(key.mauTexturing, texturing.mauKey, sizeof(key.mauTexturing)) != 0)
    {
        std::memcpy(key.mauTexturing, texturing.mauKey, sizeof(key.mauTexturing));
        keyParts |= kKeyTexturing;
    }
    const Program* program = nullptr;
    if (fixed)
    {
        // The cursor gets the changed parts although this draw uses another key: keyParts covers
        // just the changes since the last call, so parts dropped here would be missing at the next
        // draw that is not fixed.
        mCursor.Update(state, keyParts);
        PackFixedProgramKey(state, mFixedKey);
        program = _find(mFixedKey);
    }
    else
    {
        uint32_t index = mCache.Select(state, keyParts, mCursor);
        if (index == ProgramCache::kNone)
        {
            // The next free place, which _build fills at once.
            index = static_cast<uint32_t>(maPrograms.size());
            mCache.Insert(mCursor, index);
            program = _build(mCursor.mKey);
        }
        else
            program = maPrograms[index].muName != 0 ? &maPrograms[index] : nullptr;
    }
    // Leaves before any uniform is touched; the program that was current stays so.
    if (!program)
        return nullptr;
    glUseProgram(program->muName);
    glUniformMatrix4fv(program->miProjection, 1, GL_FALSE, projection);
    // Rows that pass the first coordinate's s and t through with a divisor of 1; the other
    // coordinates and the indirect matrices are zero.
    static const Texturing kPlain = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}}, {}, {}};
    // The fixed form sees texture map 0 alone: a mask of binary 1011 is loaded as 1.
    loadConstants(*program, state, fixed ? (boundTextureMaps & 1u) : boundTextureMaps, fixed ? kPlain : texturing);
    return program;
}

} // namespace Gx
} // namespace Qorv
