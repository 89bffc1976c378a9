// Trimming a copy of a base surface by boundaries gathered from the file:
// shared by the bounded and trimmed surfaces and the faces of solids.
#pragma once

#include <memory>

class CGeo;
class CGeoArray;
class CIgesDirectory;
class CSurface;

// Hands model-space trim curves to a surface; outer: the first of them
// bounds the surface.
using IgesModelTrimHandler = void (*)(CSurface& surface, const CGeoArray& curves, bool outer);

// Installs the handler of model-space trim curves and answers the one it
// replaces (null restores the default). The default inserts the curves into
// the surface's mesh (CSurface::AddTrimCurves), the outer flag dropping the
// loops the surface had.
IgesModelTrimHandler SetIgesModelTrimHandler(IgesModelTrimHandler handler);
void IgesAddModelTrimCurves(CSurface& surface, const CGeoArray& curves, bool outer);

// The trimmed surface (caller owns) from a copy of the base surface of the
// entry surfaceIndex: a plane becomes the planar patch "Plane3D" bounded by
// the model-space curves (the reference direction of a 190, else +X); any
// other surface takes the spline parameter-space curves as loops (the
// first as outer loop while outerGiven, v rewritten to span form on a 120
// base) and then the model-space curves with the outer flag as it stands.
CGeo* IgesTrimSurface(CIgesDirectory* directory, int surfaceIndex, std::unique_ptr<CGeo> base,
                      const CGeoArray& parameterCurves, const CGeoArray& modelCurves, bool outerGiven);
