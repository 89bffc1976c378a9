// A large mesh's picked triangles (ScreenCull.h) drawn by several OpenGL
// contexts at once, each into its own horizontal band of the viewport.
//
// Mesa's software renderer rasterises on many threads, but it shades the
// corners, sets up and bins the triangles of a context's draw on the one
// thread that draws; for a few hundred thousand triangles that stage sets
// the frame rate. Here persistent worker threads, each with an off-screen
// context of its own (EGL, no window), a copy of the mesh's vertices and a
// framebuffer of the band's height, draw the triangles whose window box
// touches their band, with the window's matrices, lights, material, colour
// and face settings, the viewport shifted so that every pixel maps as in
// the window. The calling thread then lays the bands' colours and depths
// into the window through a small fragment program that writes the depth,
// under the window's depth test: the rest of the scene hides the mesh and
// is hidden by it as if the mesh had been drawn there.
//
// The bands are used only where the context draws into single-sampled
// buffers with the plain fixed-function state the viewer sets (no blending,
// fog, stencil, textures, clip planes or program); elsewhere, or when no
// off-screen context or framebuffer can be had, the caller draws as before.
#pragma once

#include "viewer/view/ScreenCull.h"

#include <cstdint>
#include <span>

namespace qap {

// Whether large meshes picked for a software renderer are drawn in bands.
// On; a test compares the frames with it off.
extern bool g_bDrawMeshInBands;
// Frames whose mesh was drawn in bands (statistics and tests).
extern int g_nBandedMeshDraws;

// The resources of the composition in one window context (program and
// textures), deleted with that context's other objects.
struct SBandComposer {
    unsigned program = 0;
    unsigned colour = 0;
    unsigned depth = 0;
    int width = 0;
    int height = 0;
    bool failed = false;
    // Deletes them (their context current), or forgets them (it is gone).
    void Delete();
    void Forget() { *this = SBandComposer(); }
};

// The mesh as the bands' contexts need it: `serial` names its vertices
// (a new serial for each upload); `vertices` are its `vertexCount`
// interleaved positions and normals (6 floats each) in the processor's
// memory, copied once into the workers' shared buffer when they first
// meet the serial (they must stay valid until that frame's Finish).
struct SBandMesh {
    uint64_t serial = 0;
    std::span<const float> vertices;
    unsigned vertexCount = 0;
};

// One frame's banded draw of a mesh. Begin captures the window context's
// state (the mesh's vertex arrays bound as the draw will use them) and
// starts the workers; false when the bands cannot be used (nothing was
// started, the caller draws as before). Add hands over the picked
// triangles piece by piece, in drawing order, with `window`, the corners'
// window positions (ScreenCull.h) that stay valid until Finish; Finish
// waits for the bands and composes them into the window, false when that
// failed (the caller then draws the pieces again itself).
class CBandedDraw {
public:
    CBandedDraw() = default;
    ~CBandedDraw();
    CBandedDraw(const CBandedDraw&) = delete;
    CBandedDraw& operator=(const CBandedDraw&) = delete;

    bool Begin(const SBandMesh& mesh, SBandComposer& composer);
    void Add(const CIndexList& piece, std::span<const float> window);
    bool Finish();

private:
    bool m_bStarted = false;
    SBandComposer* m_pComposer = nullptr;
};

// Stops the workers and releases their contexts (at the program's end;
// they are started again when needed).
void ShutDownMeshBands();

} // namespace qap
