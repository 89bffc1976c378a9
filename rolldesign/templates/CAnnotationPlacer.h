// Keeps the texts of a drawn template apart. Before an annotation is drawn
// the placer works out where its text lands at the drawing's text scale;
// when that box would cover a text placed before or the template's outline
// (its thick parts), it tries the
// annotation's text a little further along its leader, its dimension line
// or its arc, and hands back the first copy whose text stands free. The
// stored annotation is never changed: the copy lives for one drawing.
#pragma once

#include "geometry/core/CVertex.h"

#include <array>
#include <memory>
#include <vector>

class CBem;
class CSchablone;

class CAnnotationPlacer {
public:
    // A text box in model units: four corners in order around it.
    using Quad = std::array<CPoint2D, 4>;

    // Collects the outline of the template at the text scale drawScale
    // (model units per millimetre of text).
    CAnnotationPlacer(const CSchablone& owner, double drawScale);

    // The annotation to draw in place of bem: null when bem itself stands
    // free (or no free place was found), else a moved copy. The text box
    // of what is drawn joins the placed texts.
    std::unique_ptr<CBem> Place(const CBem& bem);

    // The box of an annotation's text as it is drawn at the scale; false
    // for an annotation without a text.
    static bool TextBoxOf(const CBem& bem, double drawScale, Quad& box);

private:
    bool StandsFree(const Quad& box) const;

    double m_dScale;
    std::vector<std::array<CPoint2D, 2>> m_outline;
    std::vector<Quad> m_placed;
};
