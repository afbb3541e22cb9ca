#pragma once
// The 2D library's memory tokens and its one vertex format: position (three
// floats), texture coordinate (two floats), colour (RGBA bytes). lib_2d_init
// runs once at start-up; the renderers and texts call it too, so that a
// test's first 2D object finds the format.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

class VertexFormat;

// The vertex as the resolved format lays it out. The colour is one RGBA8
// word as the hardware reads it: red in the top byte, alpha in the bottom.
struct Vertex2D
{
    float x, y, z;
    uint32_t colour;
    float u, v;

    static uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
    }
    uint8_t Red() const { return uint8_t(colour >> 24); }
    uint8_t Green() const { return uint8_t(colour >> 16); }
    uint8_t Blue() const { return uint8_t(colour >> 8); }
    uint8_t Alpha() const { return uint8_t(colour); }
};

extern Memory::Token g2DToken;     // "lib_2d", lasting: banks, definitions, page tables
extern Memory::Token g2DTempToken; // "lib_2d", temporary: the metrics text being parsed
extern Memory::Token* g_p2DToken;
extern Memory::Token* g_p2DTempToken;
extern VertexFormat* g_p2DVertexFormat;

// The vertex storage of a locked buffer of the 2D format.
Vertex2D* Vertices2D(class VertexBuffer* buffer);

} // namespace Qorv

// Null format when the format registry is full.
void lib_2d_init();
