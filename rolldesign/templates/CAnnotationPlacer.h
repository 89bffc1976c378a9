// Keeps the texts of a drawn template apart. Before an annotation is drawn
// the placer works out where its text lands at the drawing's text scale;
// when that box would cover a text placed before, the template's outline
// (its thick parts) or leave the bounds the template is drawn into (its
// cell on a sheet), it tries copies of the annotation with the text moved
// along its leader (on either side of the arrow), its dimension line
// (further out or in, to either end) or its arc, and hands back the first
// copy whose text stands free; when none does, the copy that meets the
// fewest. The stored annotation is never changed: the copy lives for one
// drawing or one output.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CBem;
class CSchablone;

class CAnnotationPlacer {
public:
    // A text box in model units: four corners in order around it.
    using Quad = std::array<CPoint2D, 4>;

    // Collects the outline of the template at the text scale drawScale
    // (model units per millimetre of text). With bounds, every text must
    // lie inside them.
    CAnnotationPlacer(const CSchablone& owner, double drawScale, const CBox2D* bounds = nullptr);

    // The annotation to draw in place of bem: null when bem itself stands
    // free, else a moved copy. The text box of what is drawn joins the
    // placed texts; LastBox gives it (none for an annotation without text).
    std::unique_ptr<CBem> Place(const CBem& bem);
    const std::optional<Quad>& LastBox() const { return m_last; }

    // The box of an annotation's text as it is drawn at the scale; false
    // for an annotation without a text.
    static bool TextBoxOf(const CBem& bem, double drawScale, Quad& box);

private:
    // What a text box would meet (counted up to enough): placed texts,
    // outline pieces, and one for reaching further than slack past the
    // bounds.
    int CountHits(const Quad& box, double slack, int enough) const;

    double m_dScale;
    std::optional<CBox2D> m_bounds;
    std::vector<std::array<CPoint2D, 2>> m_outline;
    std::vector<Quad> m_placed;
    std::optional<Quad> m_last;
};
