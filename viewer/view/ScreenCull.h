// The triangles of a large shaded mesh that can give a pixel in this frame.
//
// A software renderer (Mesa's llvmpipe) shades the corners and sets up each
// triangle that a draw sends on one thread, whatever becomes of it; a mesh
// of a million facets drawn into a window of a million pixels has most of
// its triangles turned away or too small to cover a pixel centre, and the
// renderer throws them away only after that work. The drawing therefore
// picks, before each draw, the triangles that may give a fragment: those
// in front of the eye whose box in the window holds a pixel centre and
// that do not turn clearly to the culled side. Every triangle left out
// would have given no fragment, so the picture stays the same pixel for
// pixel; the triangles that stay keep their order (ties of the depth test
// fall as before).
//
// The test works on the window positions of the corners worked out here
// in floating point, the renderer's own rounding being different: a
// triangle is left out only when it misses every pixel centre by more than
// kCoverMargin pixels, or turns to the culled side by more than its
// rounding can turn it. A corner behind the eye, or very far outside the
// window, keeps its triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace qap {

// How far (pixels) a triangle's box must miss every pixel centre.
inline constexpr double kCoverMargin = 1.0 / 32.0;
// A growing array of indices whose new room is not filled first (a large
// mesh's picked triangles are tens of megabytes each frame).
class CIndexList {
public:
    const uint32_t* data() const { return m_data.get(); }
    uint32_t* data() { return m_data.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Room for `count` indices, the first size() kept.
    void Reserve(size_t count)
    {
        if (count <= m_capacity)
            return;
        std::unique_ptr<uint32_t[]> room(new uint32_t[count]);
        std::copy(m_data.get(), m_data.get() + m_size, room.get());
        m_data = std::move(room);
        m_capacity = count;
    }
    // The count of indices written into the room.
    void SetSize(size_t count) { m_size = std::min(count, m_capacity); }

private:
    std::unique_ptr<uint32_t[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Window positions beyond this many pixels outside the viewport keep the
// triangles they belong to (their floats are too coarse for the margin).
inline constexpr double kFarOutsidePixels = 65536.0;

// Where the frame maps model coordinates: the 4 x 4 matrix to clip
// coordinates (projection times model-view, column-major as OpenGL keeps
// it) and the viewport's size in pixels.
struct SScreenMapping {
    double clip[16] = {};
    int width = 0;
    int height = 0;
};

// The window positions (x, y pairs) of the points (x, y, z floats, `stride`
// floats apart), relative to the viewport's lower left corner and shifted
// by half a pixel, so that pixel centres lie on whole numbers; NaN for a
// point not in front of the eye or far outside the viewport.
void ProjectToWindow(std::span<const float> points, size_t stride, const SScreenMapping& mapping,
                     std::span<float> window);

// Appends to `kept` the triangles (three indices each) of `indices` that
// may give a fragment in the viewport, given the window positions of their
// corners (ProjectToWindow): their box holds a pixel centre, and when
// `hidden` names the culled faces (GL_BACK or GL_FRONT, counter-clockwise
// in the window being the front), they do not clearly turn that way.
void KeepCoveringTriangles(std::span<const uint32_t> indices, std::span<const float> window,
                           const SScreenMapping& mapping, unsigned hidden, CIndexList& kept);

// The two steps over runs of an index array (first index, index count), on
// up to `threads` threads: `kept` gets one array per part, to be drawn in
// order. `window` is scratch for the points' window positions.
void PickCoveringTriangles(std::span<const float> points, size_t stride, std::span<const uint32_t> indices,
                           const std::vector<std::pair<uint32_t, uint32_t>>& runs, const SScreenMapping& mapping,
                           unsigned hidden, unsigned threads, std::vector<float>& window,
                           std::vector<CIndexList>& kept);

// The same picking handed over piece by piece: `use` is called on the
// calling thread with each piece's kept triangles, the pieces in the order
// of the runs, as soon as a piece is picked, while up to `threads` - 1
// helper threads pick the pieces after it (the caller draws one piece while
// the next ones are picked). `kept` holds the pieces (reused from frame to
// frame).
void PickCoveringTrianglesInOrder(std::span<const float> points, size_t stride, std::span<const uint32_t> indices,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& runs,
                                  const SScreenMapping& mapping, unsigned hidden, unsigned threads,
                                  std::vector<float>& window, std::vector<CIndexList>& kept,
                                  const std::function<void(const CIndexList&)>& use);

} // namespace qap
