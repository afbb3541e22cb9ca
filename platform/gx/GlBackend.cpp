/*
 * Carries out graphics commands with OpenGL. Execute records most state without touching GL and
 * raises mbDirty; the next draw passes through _render, where _applyState turns the record into GL
 * state and a program. Drawing lands in the embedded frame muEfb, _copyDisplay moves it to
 * muDisplay, and Present and ReadDisplay show or read that. Code that binds another frame or
 * changes GL state must bind muEfb again and set mbDirty, or later draws run with the wrong state.
 * Two fill values remember plain clears, so that needless display copies and clears can be left
 * out.
 */
#include "platform/gx/GlBackend.h"
#include "platform/Log.h"
#include "platform/gx/GlPrograms.h"
#include "platform/gx/GlScreenPasses.h"
#include "platform/gx/GlTextureUnits.h"
#include "platform/gx/GxCopy.h"
#include "platform/gx/GxScreenPass.h"
#include "platform/gx/VertexFetch.h"

// Must stand before SDL_opengl.h, so that its extension header declares the functions themselves
// and not just their pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Qorv {
namespace Gx {

namespace {

// These tables are indexed by the engine's enumeration values, so their order must follow those
// enumerations; lookup gives the caller's fallback for a value past the end.
const GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kFactor[] = {GL_ZERO,      GL_ONE,
                          GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                          GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                          GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
const GLenum kLogic[] = {GL_CLEAR,         GL_AND,         GL_AND_REVERSE, GL_COPY,  GL_AND_INVERTED, GL_NOOP,
                         GL_XOR,           GL_OR,          GL_NOR,         GL_EQUIV, GL_INVERT,       GL_OR_REVERSE,
                         GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND,        GL_SET};

template <typename T, size_t N>
T lookup(const T (&table)[N], uint32_t index, T fallback)
{
    return index < N ? table[index] : fallback;
}

bool compareAlpha(ECompare function, int alpha, int reference)
{
    switch (function)
    {
        case kCompareNever:
            return false;
        case kCompareLess:
            return alpha < reference;
        case kCompareEqual:
            return alpha == reference;
        case kCompareLEqual:
            return alpha <= reference;
        case kCompareGreater:
            return alpha > reference;
        case kCompareNEqual:
            return alpha != reference;
        case kCompareGEqual:
            return alpha >= reference;
        // Covers kCompareAlways as well as values outside the enumeration: both pass.
        default:
            return true;
    }
}

// Whether the alpha compare lets every alpha through (then the shader skips it).
bool alphaAlwaysPasses(const State& state)
{
    // Trying the 256 possible alphas settles any mix of compares and operator. GEqual 0 joined
    // with Always by And passes them all; with Greater 0 instead, alpha 0 fails and the loop ends
    // at once.
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        const bool first = compareAlpha(state.meAlphaComp0, alpha, state.muAlphaRef0);
        const bool second = compareAlpha(state.meAlphaComp1, alpha, state.muAlphaRef1);
        bool pass;
        switch (state.meAlphaOp)
        {
            case kAlphaOpAnd:
                pass = first && second;
                break;
            case kAlphaOpOr:
                pass = first || second;
                break;
            case kAlphaOpXor:
                pass = first != second;
                break;
            // The remaining operator passes when both compares agree, the inverse of Xor.
            default:
                pass = first == second;
                break;
        }
        if (!pass)
            return false;
    }
    return true;
}

// A texture uploaded by _bindTexture, kept under its serial number. A new map entry is all zero,
// and name 0 means that no GL texture exists yet. The version tells whether to upload again, the
// size whether the storage can be kept.
struct STextureEntry
{
    GLuint muName;
    uint32_t muVersion;
    uint32_t muWidth;
    uint32_t muHeight;
};

// A colour texture in a frame buffer of its own, with a depth and stencil
// texture when asked (depth non-null): the copies read both.
GLuint makeFrame(unsigned int width, unsigned int height, GLuint& colour, GLuint* depth)
{
    GLuint frame = 0;
    glGenFramebuffers(1, &frame);
    // The frame is still bound on return, and Create relies on that when it checks for
    // completeness right after.
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (depth)
    {
        glGenTextures(1, depth);
        glBindTexture(GL_TEXTURE_2D, *depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                     0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, *depth, 0);
    }
    return frame;
}

// The embedded frame buffer is one FBO of the hardware's largest frame,
// addressed from its top-left corner as the engine sees it (GL rows run from
// the bottom, so engine line y is GL row kEfbMaxHeight - 1 - y). The display
// copy blits a rectangle of it into the display buffer, which the window
// shows and screenshots read.
class GlBackend final : public Backend
{
public:
    GlBackend(unsigned int width, unsigned int height) : muDisplayWidth(width), muDisplayHeight(height) {}

    // Sets the start-up state and makes the GL objects; false when a frame is incomplete or the
    // passes cannot be created. The frames come before mPasses.Create, which takes their names. A
    // GL context must be current.
    bool Create()
    {
        // The start-up state draws vertex colour times the texture of map 0, unlit.
        mState.muNumChans = 1;
        mState.maChan[kChannelColor0].meMaterialSrc = kSrcVertex;
        mState.maChan[kChannelAlpha0].meMaterialSrc = kSrcVertex;
        TevStage& stage = mState.maTev[0];
        stage.muTexCoord = 0;
        stage.muTexMap = 0;
        stage.muChannel = kChannelColor0A0;
        const uint8_t colourIn[4] = {kCcZero, kCcTexC, kCcRasC, kCcZero};
        const uint8_t alphaIn[4] = {kCaZero, kCaTexA, kCaRasA, kCaZero};
        std::memcpy(stage.mauColorIn, colourIn, 4);
        std::memcpy(stage.mauAlphaIn, alphaIn, 4);
        _createVertexArray();
        muEfb = makeFrame(kEfbWidth, kEfbMaxHeight, muEfbColour, &muEfbDepth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        muDisplay = makeFrame(muDisplayWidth, muDisplayHeight, muDisplayColour, nullptr);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        complete = complete && mPasses.Create(muEfb, muEfbColour, muEfbDepth);
        mTextureUnits.SetCopyTargets(&mPasses);
        mState.mauDispCopyDst[0] = muDisplayWidth;
        mState.mauDispCopyDst[1] = muDisplayHeight;
        mState.mauDispCopySrc[2] = muDisplayWidth;
        mState.mauDispCopySrc[3] = muDisplayHeight;
        mState.mauScissor[2] = muDisplayWidth;
        mState.mauScissor[3] = muDisplayHeight;
        mState.mafViewport[2] = static_cast<float>(muDisplayWidth);
        mState.mafViewport[3] = static_cast<float>(muDisplayHeight);
        // Both buffers start out cleared to the same copy-clear values, so their fills are equal
        // and a full-width display copy of the untouched frame can be left out.
        glBindFramebuffer(GL_FRAMEBUFFER, muDisplay);
        _clearRect(0, 0, muDisplayWidth, muDisplayHeight, GL_COLOR_BUFFER_BIT);
        miDisplayFill = _clearFill();
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        _clearRect(0, 0, kEfbWidth, kEfbMaxHeight, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        miEfbFill = _clearFill();
        // Identity matrices serve until the engine loads its own; the projection, position and
        // normal arrays have no initial values.
        std::memcpy(mafProjection, kIdentity, sizeof(mafProjection));
        for (float(&matrix)[16] : maafPosMtx)
            std::memcpy(matrix, kIdentity, sizeof(matrix));
        const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (float(&matrix)[9] : maafNrmMtx)
            std::memcpy(matrix, identity3, sizeof(matrix));
        glFrontFace(GL_CCW);
        mbDirty = true;
        return complete;
    }

    // Track copies the command into mState first, so the cases below find the new values there. A
    // command that mFetch takes needs no more work. The other cases act at once, leave the value
    // to be read later, or set mbDirty, which puts the GL calls off to the next draw.
    void Execute(const Command& command) override
    {
        Track(mState, command);
        // Gathers which parts of the program key have changed; _applyState hands them to
        // mPrograms.Use and then clears them.
        muKeyParts |= ProgramKeyPartsOf(command);
        if (mFetch.Track(command))
            return;
        if (command.meKind == kCmdDraw)
        {
            if (!mbSkipping)
                _drawStream(command);
            return;
        }
        // The commands of the other blocks (GxTexture.h, GxCopy.h, GxScreenPass.h) lie outside the enumeration.
        switch (static_cast<uint32_t>(command.meKind))
        {
            case kCmdSetDispCopySrc:
                miEfbFill = miDisplayFill = kDrawn; // the fills speak of the old rectangle
                break;
            case kCmdSetCopyClear:
            case kCmdSetDispCopyDst:
            case kCmdSetCopyFilter:
            case kCmdSetPixelFormat:
            case kCmdSetDrawSync:
            case kCmdSetCurrentMtx:
                break; // read when used
            case kCmdSetProjection:
                // Unlike the position matrices, which _render sends with the draw, the projection
                // reaches the program through _applyState and so needs mbDirty.
                std::memcpy(mafProjection, command.mafValues, sizeof(mafProjection));
                mbDirty = true;
                break;
            case kCmdLoadPosMtx:
                _loadPosMtx(command);
                break;
            case kCmdLoadNrmMtx:
                _loadNrmMtx(command);
                break;
            case kCmdLoadTexMtx:
                _loadTexMtx(command);
                break;
            case kCmdSetNumTexGens:
            case kCmdSetTexCoordGen:
            case kCmdSetTexCoordGen2:
            case kCmdSetIndTexOrder:
            case kCmdSetIndTexMtx:
            case kCmdSetNumIndStages:
            case kCmdSetTevIndirect:
            case kCmdSetTevSwapMode:
            case kCmdSetTevSwapModeTable:
                TrackIndirect(mTexturing, command);
                mbDirty = true;
                break;
            case kCmdSetTexture:
                _bindTexture(command.mpTexture);
                break;
            case kCmdSetDrawsSkipped:
                // Draws are left out while skipping is asked for and keeping is not. Both cases
                // work mbSkipping out anew, so the two commands may come in either order.
                mbSkipped = command.muValue != 0;
                mbSkipping = mbSkipped && !mbKept;
                break;
            case kCmdSetDrawsKept:
                mbKept = command.muValue != 0;
                mbSkipping = mbSkipped && !mbKept;
                break;
            case kCmdDrawQuad:
            {
                if (mbSkipping)
                    break;
                const Vertex* q = command.maVertices;
                // The quad is split along the diagonal from corner 0 to corner 2. Its corners must
                // therefore come in order around the edge, not row by row.
                const Vertex triangles[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
                _draw(triangles, 6, false);
                break;
            }
            case kCmdDrawTriangle:
                if (!mbSkipping)
                    _draw(command.maVertices, 3, true);
                break;
            case kCmdCopyDisp:
                _copyDisplay(command.muValue != 0);
                break;
            case kCmdReleaseTexture:
                _release(command.muSerial);
                break;
            case kCmdLoadTexObj:
            case kCmdLoadTlut:
                _loadTexture(command.meKind);
                break;
            case kCmdCopyTex:
                _copyTexture(command);
                break;
            case kCmdSetCopyTarget:
                mPasses.AddTarget(GetCommandAddress(command), command.mauArgs[2], command.mauArgs[3],
                                  command.mauArgs[4], command.mauArgs[5]);
                _afterPass(false);
                break;
            case kCmdReadBackCopyTarget:
                mPasses.ReadBack(GetCommandAddress(command));
                _afterPass(false);
                break;
            case kCmdScreenExtract:
            case kCmdScreenSpread:
            case kCmdScreenBlurAndShrink:
            case kCmdScreenAddGlow:
            case kCmdScreenDepthMix:
            {
                if (mbSkipping)
                    break;
                uint32_t words = 0;
                const uint32_t* payload = GetExecutingPayload(&words);
                mPasses.Run(command.meKind, payload, words);
                // Of these passes the glow and the depth mix count as writing the frame, which
                // then no longer holds a plain clear.
                _afterPass(command.meKind == kCmdScreenAddGlow || command.meKind == kCmdScreenDepthMix);
                break;
            }
            case kCmdSetZScaleOffset:
                // The arguments carry the bits of two floats; memcpy takes them over unchanged,
                // where a cast would convert the integer's value.
                std::memcpy(&mfZScale, &command.mauArgs[0], 4);
                std::memcpy(&mfZOffset, &command.mauArgs[1], 4);
                mbDirty = true;
                break;
            case kCmdClearPixMetric:
                // Counts not read yet are forgotten, while their query objects stay and are used
                // again.
                mMetric = PixMetric();
                muPendingCounts = 0;
                mbCounting = true;
                break;
            default:
                mbDirty = true; // pipeline state, applied at the next draw
                break;
        }
    }

    // Counting costs two extra draws for each draw: it stops at the first
    // read, which waits once for all of their counts.
    void ReadPixMetric(PixMetric& metric) override
    {
        for (uint32_t i = 0; i < muPendingCounts; ++i)
        {
            GLuint samples = 0;
            // Asking for GL_QUERY_RESULT waits until the GPU has finished that query. The count
            // then goes to the metric field recorded with it.
            glGetQueryObjectuiv(maCountQueries[i], GL_QUERY_RESULT, &samples);
            *maCountInto[i] += samples;
        }
        muPendingCounts = 0;
        // Has to follow the loop, which adds the outstanding counts to mMetric.
        metric = mMetric;
        mbCounting = false;
    }

    // Scales the whole display buffer to the window. The embedded frame takes no part, so what was
    // drawn since the last display copy does not show.
    void Present(unsigned int windowWidth, unsigned int windowHeight)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, muDisplay);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A scissor box would cut the blit off; mbDirty below makes the next draw enable it again.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, static_cast<GLint>(muDisplayWidth), static_cast<GLint>(muDisplayHeight), 0, 0,
                          static_cast<GLint>(windowWidth), static_cast<GLint>(windowHeight), GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        mbDirty = true;
    }

    // Fills rgba, which must hold width * height * 4 bytes, with the top row first. The size has
    // to match the display buffer's present one, which _sizeDisplay may have changed since
    // start-up; otherwise nothing is read and the result is false.
    bool ReadDisplay(uint8_t* rgba, unsigned int width, unsigned int height)
    {
        if (width != muDisplayWidth || height != muDisplayHeight)
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, muDisplay);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        _flipRows(rgba, static_cast<size_t>(width) * 4, height);
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        return true;
    }

private:
    // GL row of a rectangle's lower edge, where GL starts counting: top 0 and height h give
    // kEfbMaxHeight - h. With height 0 it gives the upper edge, as _copyDisplay needs for its
    // blit.
    static GLint glRow(uint32_t top, uint32_t height) { return static_cast<GLint>(kEfbMaxHeight - top - height); }

    // Makes two vertex arrays with the same Vertex layout: muVertexArray for the quad and triangle
    // helpers, and muStreamArray, with elements and normals as well, for recorded draws. The first
    // is left bound, and _drawStream binds it again when it is done.
    void _createVertexArray()
    {
        glGenVertexArrays(1, &muVertexArray);
        glBindVertexArray(muVertexArray);
        glGenBuffers(1, &muVertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, muVertexBuffer);
        // Room for the six vertices of a quad, the most that _draw is given; the glBufferSubData
        // there cannot make the buffer larger.
        glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 6, nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfX)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfU)));
        // GL_TRUE makes the colour bytes 0 to 255 arrive in the shader as 0.0 to 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, mauColor)));
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);

        // Indexed draws: the resolved vertices and their elements, refilled per draw.
        glGenVertexArrays(1, &muStreamArray);
        glBindVertexArray(muStreamArray);
        glGenBuffers(1, &muStreamVertices);
        glGenBuffers(1, &muStreamElements);
        glGenBuffers(1, &muStreamNormals);
        // glVertexAttribPointer remembers the array buffer bound at the time of the call, so the
        // normals are described before muStreamVertices is bound for the other three attributes.
        glBindBuffer(GL_ARRAY_BUFFER, muStreamNormals);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glEnableVertexAttribArray(3);
        glBindBuffer(GL_ARRAY_BUFFER, muStreamVertices);
        // The element buffer binding is part of the vertex array, so glDrawElements finds it again
        // whenever muStreamArray is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, muStreamElements);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfX)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mfU)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, mauColor)));
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        glBindVertexArray(muVertexArray);
    }

    // The copy-clear values packed: colour in the low word, depth above; what a cleared buffer holds.
    int64_t _clearFill() const
    {
        uint32_t packed;
        std::memcpy(&packed, mState.mauCopyClear, 4);
        // A 24-bit clear depth leaves the top byte zero, so the packed value cannot equal kDrawn,
        // which is -1: four colour bytes of 255 at depth 0xFFFFFF give 0x00FFFFFFFFFFFFFF.
        return static_cast<int64_t>(packed) | static_cast<int64_t>(mState.muCopyClearZ) << 32;
    }

    // Clears a rectangle (engine coordinates) of the bound frame to the copy-clear values, whatever the masks.
    void _clearRect(uint32_t left, uint32_t top, uint32_t width, uint32_t height, GLbitfield what)
    {
        const uint8_t* c = mState.mauCopyClear;
        glEnable(GL_SCISSOR_TEST);
        // Engine lines count from the top, so the rectangle is turned over within the height of
        // the bound frame. The display buffer has a height of its own; any other frame is taken to
        // be as high as the embedded one.
        GLint frameHeight = kEfbMaxHeight;
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (static_cast<GLuint>(bound) == muDisplay)
            frameHeight = static_cast<GLint>(muDisplayHeight);
        glScissor(static_cast<GLint>(left), frameHeight - static_cast<GLint>(top + height), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height));
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        // 16777215 is the largest 24-bit depth and becomes 1.0.
        glClearDepth(mState.muCopyClearZ / 16777215.0);
        // glClear obeys the colour and depth masks, so they are opened first. mbDirty below makes
        // the next draw set them, and the scissor, back to the recorded state.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClear(what);
        mbDirty = true;
    }

    // A slot past the end is ignored. No mbDirty is needed, because _render sends the current
    // position and normal matrices along with the draw.
    void _loadPosMtx(const Command& command)
    {
        if (command.muValue >= kMaxMatrixSlots)
            return;
        // Rows of the column-vector form become a column-major GL matrix.
        float* m = maafPosMtx[command.muValue];
        const float* rows = command.mafValues;
        for (int c = 0; c < 4; ++c)
        {
            // Row r, column c moves from rows[r * 4 + c] to m[c * 4 + r]: the x translation in
            // rows[3] lands in m[12]. The missing bottom row becomes (0, 0, 0, 1).
            for (int r = 0; r < 3; ++r)
                m[c * 4 + r] = rows[r * 4 + c];
            m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
        }
    }

    // Transposes a 3 x 3 matrix in the same way: the value at row 0, column 1 moves from index 1
    // to index 3.
    void _loadNrmMtx(const Command& command)
    {
        if (command.muValue >= kMaxMatrixSlots)
            return;
        float* m = maafNrmMtx[command.muValue];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m[c * 3 + r] = command.mafValues[r * 3 + c];
    }

    // A 2 x 4 load leaves the third row (0, 0, 0, 1): q is 1 if it is used projectively.
    void _loadTexMtx(const Command& command)
    {
        const uint32_t slot = command.mauArgs[0];
        if (slot >= kMaxMatrixSlots)
            return;
        float* rows = maafTexMtx[slot];
        // Twelve values fill all three rows; a smaller count is taken as the eight of a 2 x 4
        // matrix. The rows are stored as they come, without the transposition of the position
        // matrices, because _packTexturing passes rows on.
        const bool full = command.mauArgs[1] >= 12;
        std::memcpy(rows, command.mafValues, (full ? 12 : 8) * sizeof(float));
        if (!full)
        {
            static const float kLast[4] = {0, 0, 0, 1};
            std::memcpy(rows + 8, kLast, sizeof(kLast));
        }
        mbDirty = true;
    }

    // Per coordinate the rows that make it from its source: the matrix its
    // generation names (the identity slot: the identity), the third row
    // (0, 0, 0, 1) for a 2 x 4 generation. Coordinates past the count are
    // texture coordinate 0 unchanged.
    void _packTexturing()
    {
        static const float kIdentityRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        static const float kLast[4] = {0, 0, 0, 1};
        const IndirectState& t = mTexturing;
        for (uint32_t coord = 0; coord < kMaxTexGens; ++coord)
        {
            float* rows = mTexturingConstants.maafTexMtx[coord];
            const uint32_t slot = t.mauTexGenSlot[coord];
            const bool generated = coord < t.muNumTexGens;
            // A slot at or past kMaxMatrixSlots selects the identity. Where the coordinate is not
            // generated, or not by a 3 x 4 matrix, the third row is then replaced, so q comes out
            // as 1 whatever the slot held there.
            std::memcpy(rows, generated && slot < kMaxMatrixSlots ? maafTexMtx[slot] : kIdentityRows,
                        12 * sizeof(float));
            if (!generated || t.maaTexGen[coord][0] != kTgMtx3x4)
                std::memcpy(rows + 8, kLast, sizeof(kLast));
        }
        for (uint32_t m = 0; m < 3; ++m)
        {
            // The exponent scales the matrix by a power of two: -1 halves the stored values, 3
            // makes them eight times as large.
            const float scale = std::ldexp(1.0f, t.maiIndExponent[m]);
            for (uint32_t r = 0; r < 2; ++r)
                for (uint32_t c = 0; c < 3; ++c)
                    mTexturingConstants.maafIndMtx[m][r][c] = t.maaafIndMtx[m][r][c] * scale;
        }
        PackTexturingKey(t, mState.muNumTevStages, mTexturingConstants.mauKey);
    }

    // Turns the recorded state into GL state and chooses the program. _render calls it when
    // something has changed or when the kind of draw has: fixed stands for the plain 2D helpers,
    // as opposed to draws through the texture environment. Parts that a mode does not use are
    // switched off here as well, so nothing is left over from the draw before.
    void _applyState(bool fixed)
    {
        const State& s = mState;
        glViewport(static_cast<GLint>(s.mafViewport[0]),
                   static_cast<GLint>(kEfbMaxHeight - s.mafViewport[1] - s.mafViewport[3]),
                   static_cast<GLsizei>(s.mafViewport[2]), static_cast<GLsizei>(s.mafViewport[3]));
        // The z scale and offset move the window depth the viewport's range gives.
        glDepthRange(s.mafViewport[4] * mfZScale + mfZOffset, s.mafViewport[5] * mfZScale + mfZOffset);
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(s.mauScissor[0]), glRow(s.mauScissor[1], s.mauScissor[3]),
                  static_cast<GLsizei>(s.mauScissor[2]), static_cast<GLsizei>(s.mauScissor[3]));
        // Without a z test the function must be GL_ALWAYS, because a depth write alone still turns
        // GL's test on.
        _applyDepth(s.mbZTest ? lookup(kCompare, s.meZCompare, GLenum(GL_LEQUAL)) : GL_ALWAYS, s.mbZTest, s.mbZUpdate);
        // Both are switched off before the mode in use turns one on, so blending and logic
        // operations cannot be left on together.
        glDisable(GL_BLEND);
        glDisable(GL_COLOR_LOGIC_OP);
        if (s.meBlendType == kBlendTypeBlend)
        {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(lookup(kFactor, s.meBlendSrc, GLenum(GL_ONE)), lookup(kFactor, s.meBlendDst, GLenum(GL_ZERO)));
        }
        else if (s.meBlendType == kBlendTypeSubtract)
        {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); // frame minus source
            glBlendFunc(GL_ONE, GL_ONE);
        }
        else if (s.meBlendType == kBlendTypeLogic)
        {
            glEnable(GL_COLOR_LOGIC_OP);
            glLogicOp(lookup(kLogic, s.meLogicOp, GLenum(GL_COPY)));
        }
        _applyColorMask();
        s.mbDither ? glEnable(GL_DITHER) : glDisable(GL_DITHER);
        // When the compares let any alpha through, the shader skips the test, and _render can also
        // do without its separate depth pass.
        mbAlphaTest = !alphaAlwaysPasses(s);
        _packTexturing();
        // Use needs the key parts gathered since its last call, so they are cleared only after it.
        // A null program makes _render issue nothing.
        mpProgram = mPrograms.Use(s, fixed, muKeyParts, mafProjection, muBoundMaps, mTexturingConstants);
        muKeyParts = 0;
        if (mpProgram)
            glUniform1i(mpProgram->miAlphaTest, mbAlphaTest ? 1 : 0);
        mbFixed = fixed;
        mbDirty = false;
    }

    // A depth write without a compare is a test that always passes: GL writes depth only while testing.
    static void _applyDepth(GLenum function, bool test, bool write)
    {
        if (test || write)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(function);
        }
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }

    void _applyColorMask()
    {
        const GLboolean colour = mState.mbColorUpdate ? GL_TRUE : GL_FALSE;
        glColorMask(colour, colour, colour, mState.mbAlphaUpdate ? GL_TRUE : GL_FALSE);
    }

    // cull is false for 2D quads, lines and points, which ignore the recorded mode. A mode other
    // than none, front or back drops both faces.
    void _applyCull(bool cull)
    {
        if (!cull || mState.meCull == kCullNone)
        {
            glDisable(GL_CULL_FACE);
            return;
        }
        glEnable(GL_CULL_FACE);
        glCullFace(mState.meCull == kCullFront ? GL_FRONT : mState.meCull == kCullBack ? GL_BACK : GL_FRONT_AND_BACK);
    }

    // One draw may come through here several times with different masks and tests, so the vertices
    // must stay bound and mCall unchanged between the calls.
    void _issue() const
    {
        if (mCall.mbIndexed)
            glDrawElements(mCall.meMode, mCall.miCount, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(mCall.meMode, 0, mCall.miCount);
    }

    // The samples the current call passes, added to the counter when read.
    void _countSamples(uint32_t& counter)
    {
        // The two lists grow together, so that query i belongs to the counter maCountInto[i].
        // Queries left from earlier counts are used again before new ones are made.
        if (muPendingCounts == maCountQueries.size())
        {
            maCountQueries.push_back(0);
            glGenQueries(1, &maCountQueries.back());
            maCountInto.push_back(nullptr);
        }
        const GLuint query = maCountQueries[muPendingCounts];
        // The address is kept until ReadPixMetric, so the counter must outlive this call; _count
        // passes fields of mMetric.
        maCountInto[muPendingCounts++] = &counter;
        glBeginQuery(GL_SAMPLES_PASSED, query);
        _issue();
        glEndQuery(GL_SAMPLES_PASSED);
    }

    // Draws triangles in the current state. Quads of the 2D helpers take no
    // position matrix and are never culled.
    void _draw(const Vertex* vertices, GLsizei count, bool transformed)
    {
        glBindVertexArray(muVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, muVertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Vertex) * static_cast<size_t>(count), vertices);
        mCall = {GL_TRIANGLES, count, false};
        // transformed also decides on culling: the triangle helper gets both and the quad helper
        // neither. The last argument selects the fixed way of drawing.
        _render(transformed, transformed, true);
    }

    // A recorded draw through the current position matrix; lines and points are never culled.
    void _drawStream(const Command& command)
    {
        uint32_t bytes = 0;
        const uint8_t* stream = GetDrawStream(&bytes);
        // Resolve turns the recorded stream into vertices and elements; when it fails, the draw is
        // dropped before any GL call.
        if (!mFetch.Resolve(command, stream, bytes))
            return;
        // Indexed by mFetch's primitive number, so the order must match it.
        static const GLenum kModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                        GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
        const std::vector<Vertex>& vertices = mFetch.GetVertices();
        const std::vector<uint32_t>& elements = mFetch.GetElements();
        // Has to come before the element upload, since GL_ELEMENT_ARRAY_BUFFER means the buffer of
        // the vertex array bound at the time.
        glBindVertexArray(muStreamArray);
        glBindBuffer(GL_ARRAY_BUFFER, muStreamVertices);
        // Fresh storage for this draw: it may be of any size, and GL need not wait for earlier
        // draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(elements.size() * sizeof(uint32_t)),
                     elements.data(), GL_STREAM_DRAW);
        const std::vector<float>& normals = mFetch.GetNormals();
        glBindBuffer(GL_ARRAY_BUFFER, muStreamNormals);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(normals.size() * sizeof(float)), normals.data(),
                     GL_STREAM_DRAW);
        mCall = {kModes[mFetch.GetPrimitive()], static_cast<GLsizei>(elements.size()), true};
        _render(true, mFetch.IsCulled(), false);
        glBindVertexArray(muVertexArray);
    }

    // Issues mCall, its vertices bound, in the current state: through the
    // texture environment, or (fixed) as the plain 2D helpers draw.
    void _render(bool transformed, bool cull, bool fixed)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        // The kind of draw is compared as well, because it goes into the choice of program even
        // when no recorded state has changed.
        if (mbDirty || fixed != mbFixed)
            _applyState(fixed);
        if (!mpProgram)
            return;
        const GLint alphaTest = mpProgram->miAlphaTest;
        glUniformMatrix4fv(mpProgram->miModel, 1, GL_FALSE, transformed ? maafPosMtx[mState.muCurrentMtx] : kIdentity);
        glUniformMatrix3fv(mpProgram->miNormalMtx, 1, GL_FALSE,
                           transformed ? maafNrmMtx[mState.muCurrentMtx] : kIdentity3);
        _applyCull(cull);
        // The frame now holds more than a clear, so the next display copy and its clear must not
        // be left out.
        miEfbFill = kDrawn;

        const State& s = mState;
        const GLenum function = s.mbZTest ? lookup(kCompare, s.meZCompare, GLenum(GL_LEQUAL)) : GL_ALWAYS;
        // Counting comes first, against the depths that the draw itself is about to change. _count
        // puts the masks, the alpha test and the depth state back when it is done.
        if (mbCounting)
            _count(function);
        // A compare before texturing writes depth for pixels the alpha test then drops:
        // depth first, then colour where the depth is now the pixel's own.
        if (mbAlphaTest && s.mbZBeforeTexturing && s.mbZUpdate)
        {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glUniform1i(alphaTest, 0);
            _issue();
            glUniform1i(alphaTest, 1);
            _applyColorMask();
            // GL_EQUAL relies on both passes arriving at exactly the same depth, so the second one
            // repeats the same call with the same program and matrices. Depth is already written
            // and needs no second write.
            _applyDepth(GL_EQUAL, true, false);
            _issue();
            // mbDirty stays false here, so the depth state has to be put back by hand for the
            // draws that follow.
            _applyDepth(function, s.mbZTest, s.mbZUpdate);
            return;
        }
        // While counting, a draw that writes neither colour, alpha nor depth has done its whole
        // work in _count and is not issued again.
        if (s.mbColorUpdate || s.mbAlphaUpdate || s.mbZUpdate || !mbCounting)
            _issue();
    }

    // Samples reaching the depth test, then those passing it, with every write
    // off. Before texturing the alpha test has not dropped any yet.
    void _count(GLenum function)
    {
        const State& s = mState;
        const bool top = s.mbZBeforeTexturing;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glUniform1i(mpProgram->miAlphaTest, !top && mbAlphaTest ? 1 : 0);
        // With test and write off GL's depth test is disabled, so the first count takes in the
        // samples that arrive. The second uses the recorded test. If 100 samples arrive and 40 are
        // hidden, the two counters grow by 100 and 60.
        _applyDepth(GL_ALWAYS, false, false);
        _countSamples(top ? mMetric.muTopIn : mMetric.muBottomIn);
        _applyDepth(function, s.mbZTest, false);
        _countSamples(top ? mMetric.muTopOut : mMetric.muBottomOut);
        // Back to what _applyState had set: the draw that follows relies on it, and no flag would
        // cause it to be set again.
        glUniform1i(mpProgram->miAlphaTest, mbAlphaTest ? 1 : 0);
        _applyColorMask();
        _applyDepth(function, s.mbZTest, s.mbZUpdate);
    }

    // Makes the texture map 0. One without pixels or with serial number 0 counts as none. If
    // mPasses has a GL texture for it, that one is bound directly; otherwise the pixels are
    // uploaded under the serial number, once for each change of version.
    void _bindTexture(const TexObj* texture)
    {
        mbTextured = texture && texture->mpPixels && texture->muSerial != 0;
        _setBound(0, mbTextured);
        if (!mbTextured)
            return;
        glActiveTexture(GL_TEXTURE0);
        if (const GLuint target = mPasses.SampledTexture(*texture))
        {
            glBindTexture(GL_TEXTURE_2D, target);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            return;
        }
        STextureEntry& entry = mTextures[texture->muSerial];
        if (entry.muName == 0)
            glGenTextures(1, &entry.muName);
        glBindTexture(GL_TEXTURE_2D, entry.muName);
        // Same version: the GPU already has these pixels, and binding the texture was enough.
        if (entry.muVersion == texture->muVersion)
            return;
        // First use, or changed since the last upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (entry.muWidth == texture->muWidth && entry.muHeight == texture->muHeight) // GL's storage kept
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->muWidth, texture->muHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                            texture->mpPixels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->muWidth, texture->muHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture->mpPixels);
        entry.muWidth = texture->muWidth;
        entry.muHeight = texture->muHeight;
        // Filter and wrap modes belong to the texture object, so they still hold for later binds
        // that return early above.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        entry.muVersion = texture->muVersion;
    }

    // The display buffer follows the copy's destination size.
    void _sizeDisplay(uint32_t width, uint32_t height)
    {
        if (width == muDisplayWidth && height == muDisplayHeight)
            return;
        muDisplayWidth = width;
        muDisplayHeight = height;
        glBindTexture(GL_TEXTURE_2D, muDisplayColour);
        // New storage under the same name leaves the texture attached to muDisplay. Its contents
        // are undefined, so the fill is reset and the copy that follows cannot be left out as a
        // repeated clear.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        miDisplayFill = kDrawn;
    }

    void _copyDisplay(bool clear)
    {
        const uint32_t* src = mState.mauDispCopySrc;
        const uint32_t* dst = mState.mauDispCopyDst;
        // An empty rectangle, or one reaching outside the frame, gets a warning, and neither the
        // copy nor the clear takes place.
        if (src[2] == 0 || src[3] == 0 || dst[0] == 0 || dst[1] == 0 || src[0] + src[2] > kEfbWidth ||
            src[1] + src[3] > kEfbMaxHeight)
        {
            Log::Warning("GlBackend", "display copy of %ux%u at (%u, %u) to %ux%u is outside the frame; skipped",
                         src[2], src[3], src[0], src[1], dst[0], dst[1]);
            return;
        }
        // A fill speaks of the full width from the top left corner, so a copy of another rectangle
        // cannot rely on it. The height is not compared here; instead Execute resets both fills
        // when a new source rectangle is set.
        const bool whole = src[0] == 0 && src[1] == 0 && src[2] == kEfbWidth;
        _sizeDisplay(dst[0], dst[1]);
        // A frame that holds nothing but a clear the display already shows needs no copy.
        if (!mbSkipping && (miEfbFill == kDrawn || miEfbFill != miDisplayFill || !whole))
        {
            // A copy of the same size is drawn: GL's blit would copy on the CPU, waiting for the frame.
            if (src[2] == dst[0] && src[3] == dst[1])
                mPasses.DrawFrame(muDisplay, src[0], static_cast<uint32_t>(glRow(src[1], src[3])), dst[0], dst[1]);
            else
            {
                glDisable(GL_SCISSOR_TEST);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, muEfb);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, muDisplay);
                // The first glRow gives the lower edge of the rectangle and the second, with
                // height 0, the upper one. Source and destination both run from bottom to top, so
                // the picture stays upright.
                glBlitFramebuffer(static_cast<GLint>(src[0]), glRow(src[1], src[3]),
                                  static_cast<GLint>(src[0] + src[2]), glRow(src[1], 0), 0, 0,
                                  static_cast<GLint>(dst[0]), static_cast<GLint>(dst[1]), GL_COLOR_BUFFER_BIT,
                                  GL_LINEAR);
            }
            // After a full-width copy the display holds what the frame held, be it a plain clear
            // or drawing.
            miDisplayFill = whole ? miEfbFill : kDrawn;
            mbDirty = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        // A frame that still holds this very clear is not cleared again. If the copy-clear values
        // have changed since, _clearFill gives another number and the clear is done.
        if (!clear || (whole && miEfbFill == _clearFill()))
            return;
        _clearRect(src[0], src[1], src[2], src[3], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        miEfbFill = whole ? _clearFill() : kDrawn;
    }

    // A rectangle of the frame into a copy target on the GPU, or read back and
    // written into engine memory in the copy's format.
    void _copyTexture(const Command& command)
    {
        const uint32_t* a = command.mauArgs;
        const uint32_t left = a[0], top = a[1], width = a[2], height = a[3];
        const auto format = static_cast<ECopyFmt>(a[4]);
        const bool box = (a[5] & kCopyFlagBox) != 0;
        void* destination = GetCopyDestination(command);
        // The box flag halves both sides, so it needs at least 2 x 2 texels.
        if (!destination || width == 0 || height == 0 || left + width > kEfbWidth || top + height > kEfbMaxHeight ||
            (box && (width < 2 || height < 2)))
        {
            Log::Warning("GlBackend", "texture copy of %ux%u at (%u, %u) is outside the frame; skipped", width, height,
                         left, top);
            return;
        }
        // Skipping drops the copy but not its clear, so that what is drawn next still starts from
        // a cleared rectangle.
        if (mbSkipping)
        {
            if (a[5] & kCopyFlagClear)
            {
                _clearRect(left, top, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                miEfbFill = kDrawn;
            }
            return;
        }
        // True means that the copy was made on the GPU, which spares the readback below and the
        // wait for drawing to finish. The clear still has to follow.
        if (mPasses.Copy(destination, left, top, width, height, format, box))
        {
            _afterPass(false);
            if (a[5] & kCopyFlagClear)
            {
                _clearRect(left, top, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                miEfbFill = kDrawn;
            }
            return;
        }
        // glReadPixels reads from the bound frame, so the embedded one has to be bound here.
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The rectangle lands in buffers kept from copy to copy, top row
        // first; every copy writes all of its own texels before they are read.
        const size_t texels = size_t(width) * height;
        const bool depth = format == kCopyZ24;
        if (depth)
        {
            _reserve(mCopyDepth, texels);
            glReadPixels(static_cast<GLint>(left), glRow(top, height), static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, mCopyDepth.data());
            _flipRows(mCopyDepth.data(), width * 4, height);
            for (size_t i = 0; i < texels; ++i) // 32-bit depth to 24
                mCopyDepth[i] >>= 8;
        }
        else
        {
            _reserve(mCopyRows, texels * 4);
            glReadPixels(static_cast<GLint>(left), glRow(top, height), static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, mCopyRows.data());
            _flipRows(mCopyRows.data(), width * 4, height);
        }
        uint32_t outWidth = width, outHeight = height;
        if (box)
        {
            // In place: texel (x, y) of the result is written after every source texel it or an earlier one reads.
            outWidth = width / 2;
            outHeight = height / 2;
            uint32_t* z = mCopyDepth.data();
            uint8_t* rgba = mCopyRows.data();
            for (uint32_t y = 0; y < outHeight; ++y)
                for (uint32_t x = 0; x < outWidth; ++x)
                {
                    // The four source texels of a 2 x 2 block. At width 4, result texel (1, 0)
                    // averages texels 2, 3, 6 and 7 and goes to place 1.
                    const size_t i00 = size_t(2 * y) * width + 2 * x, i10 = i00 + 1, i01 = i00 + width, i11 = i01 + 1;
                    const size_t out = size_t(y) * outWidth + x;
                    // Adding 2 before the division by 4 rounds to nearest: 1, 2, 2 and 2 add up to
                    // 7 and give 2 rather than 1.
                    if (depth)
                        z[out] = static_cast<uint32_t>((uint64_t(z[i00]) + z[i10] + z[i01] + z[i11] + 2) / 4);
                    else
                        for (size_t c = 0; c < 4; ++c)
                            rgba[out * 4 + c] = static_cast<uint8_t>(
                                (rgba[i00 * 4 + c] + rgba[i10 * 4 + c] + rgba[i01 * 4 + c] + rgba[i11 * 4 + c] + 2) /
                                4);
                }
        }
        // In a depth copy mCopyRows was not filled, so what it holds is not of this copy. The
        // depth pointer is null for the other formats.
        EncodeTexCopy(mCopyRows.data(), depth ? mCopyDepth.data() : nullptr, outWidth, outHeight, format, destination);
        // The clear has to come after the readback, or the copy would take the cleared values.
        if (a[5] & kCopyFlagClear)
        {
            _clearRect(left, top, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            miEfbFill = kDrawn;
        }
    }

    // After a copy or pass on the GPU: the frame bound again and every state set at the next draw.
    void _afterPass(bool frameWritten)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, muEfb);
        mbDirty = true;
        if (frameWritten)
            miEfbFill = kDrawn;
    }

    // Grows a copy buffer to at least count elements; it never shrinks, so a
    // copy of the frame's size allocates only the first time.
    template <typename T>
    static void _reserve(std::vector<T>& buffer, size_t count)
    {
        if (buffer.size() < count)
            buffer.resize(count);
    }

    // GL rows run from the bottom: swaps them into top-first order.
    void _flipRows(void* rows, size_t stride, uint32_t height)
    {
        _reserve(mFlipRow, stride);
        auto* bytes = static_cast<uint8_t*>(rows);
        // Half the height is enough, since a step swaps two rows: of three rows 0 and 2 change
        // places, and the middle one stays.
        for (uint32_t y = 0; y < height / 2; ++y)
        {
            uint8_t* upper = bytes + y * stride;
            uint8_t* lower = bytes + (height - 1 - y) * stride;
            std::memcpy(mFlipRow.data(), upper, stride);
            std::memcpy(upper, lower, stride);
            std::memcpy(lower, mFlipRow.data(), stride);
        }
    }

    // A texture unit's object or a palette slot; unit 0 is what draws sample.
    void _loadTexture(ECommand kind)
    {
        // The command's kind is all that is passed in; the object and its slot come from
        // GetLoadedTlut or GetLoadedTexObj. When these return false, nothing is loaded.
        uint32_t index = 0;
        TexObj texture;
        TlutObj tlut;
        if (kind == kCmdLoadTlut && GetLoadedTlut(&index, &tlut))
            mTextureUnits.LoadTlut(index, tlut);
        if (kind != kCmdLoadTexObj || !GetLoadedTexObj(&index, &texture))
            return;
        const bool loaded = mTextureUnits.LoadTexObj(index, texture);
        // muBoundMaps has one bit for a unit, so an index past the units must not reach the shift
        // in _setBound.
        if (index < kMaxTexUnits)
            _setBound(index, loaded);
        if (index == 0)
            mbTextured = loaded;
    }

    // Which texture maps have a texture: the others read white.
    void _setBound(uint32_t map, bool bound)
    {
        // Sets or clears the one bit of this map: binding map 2 while just map 0 is bound turns 1
        // into 5.
        const uint32_t maps = bound ? (muBoundMaps | 1u << map) : (muBoundMaps & ~(1u << map));
        // The mask goes into the choice of program, so a change has to pass through _applyState;
        // an unchanged mask spares that.
        if (maps != muBoundMaps)
            mbDirty = true;
        muBoundMaps = maps;
    }

    // Drops a serial number in the three places that may hold a texture for it. With its entry
    // erased, a later use of the number in _bindTexture starts over with a new GL texture.
    void _release(uint32_t serial)
    {
        mTextureUnits.Release(serial);
        mPasses.Release(serial);
        auto found = mTextures.find(serial);
        if (found == mTextures.end())
            return;
        glDeleteTextures(1, &found->second.muName);
        mTextures.erase(found);
    }

    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static constexpr float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // What a buffer holds: a plain clear (_clearFill), or kDrawn.
    static constexpr int64_t kDrawn = -1;

    unsigned int muDisplayWidth;
    unsigned int muDisplayHeight;
    State mState;
    // Recorded state has not reached GL yet. _applyState clears it; it starts out true, so the
    // first draw sets everything.
    bool mbDirty = true;
    float mfZScale = 1.0f;
    float mfZOffset = 0.0f;
    bool mbAlphaTest = false;
    bool mbCounting = false;
    // Pending queries point into these fields through maCountInto, so the object must stay where
    // it is while counts are outstanding.
    PixMetric mMetric;
    // Queries of the counts not read yet and the counters they add to; kept for reuse.
    std::vector<GLuint> maCountQueries;
    std::vector<uint32_t*> maCountInto;
    uint32_t muPendingCounts = 0;
    // Position and normal matrices are kept column by column, as GL takes them; the texture
    // matrices below are kept in rows.
    float maafPosMtx[kMaxMatrixSlots][16];
    float maafNrmMtx[kMaxMatrixSlots][9];
    float mafProjection[16];
    float maafTexMtx[kMaxMatrixSlots][12] = {};
    IndirectState mTexturing;
    GlPrograms::Texturing mTexturingConstants = {};
    GlPrograms mPrograms;
    const GlPrograms::Program* mpProgram = nullptr;
    // The kind of draw that mpProgram was chosen for.
    bool mbFixed = true;
    uint32_t muBoundMaps = 0;
    uint32_t muKeyParts = kKeyAll; // parts of the program key changed since it was last brought up to date
    GLuint muVertexArray = 0;
    GLuint muVertexBuffer = 0;
    GLuint muStreamArray = 0;
    GLuint muStreamVertices = 0;
    GLuint muStreamElements = 0;
    GLuint muStreamNormals = 0;
    // The draw in hand, kept so that _issue can repeat it for the counts and for the separate
    // depth pass.
    struct SCall
    {
        GLenum meMode;
        GLsizei miCount;
        bool mbIndexed;
    } mCall = {GL_TRIANGLES, 0, false};
    VertexFetch mFetch;
    GLuint muEfb = 0;
    GLuint muEfbColour = 0;
    GLuint muEfbDepth = 0;
    GLuint muDisplay = 0;
    GLuint muDisplayColour = 0;
    // Equal plain fills in these two mean that the display already shows what the frame holds.
    int64_t miEfbFill = kDrawn;
    int64_t miDisplayFill = kDrawn;
    bool mbTextured = false;
    bool mbSkipped = false;  // SetDrawsSkipped
    bool mbKept = false;     // SetDrawsKept
    bool mbSkipping = false; // skipped and not kept
    std::unordered_map<uint32_t, STextureEntry> mTextures;
    GlScreenPasses mPasses;
    GlTextureUnits mTextureUnits;
    std::vector<uint8_t> mCopyRows;
    std::vector<uint32_t> mCopyDepth;
    std::vector<uint8_t> mFlipRow;
};

} // namespace

// The caller owns the result, which is null when the drawing resources could not be made. A GL
// context must be current, since Create makes its objects at once.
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

// The cast is not checked: backend must come from CreateGlBackend or be null, in which case
// nothing is shown.
void GlPresent(Backend* backend, unsigned int windowWidth, unsigned int windowHeight)
{
    if (backend)
        static_cast<GlBackend*>(backend)->Present(windowWidth, windowHeight);
}

// False for a null backend or a size other than the display buffer's; rgba is then left untouched.
bool GlReadDisplay(Backend* backend, uint8_t* rgba, unsigned int width, unsigned int height)
{
    return backend && static_cast<GlBackend*>(backend)->ReadDisplay(rgba, width, height);
}

} // namespace Gx
} // namespace Qorv
