// What the viewer document needs from the windows around it: its views (an
// update call with hint, sender and object, the last frame time and the
// first view's mapping) and the modal dialogs of its commands. The GUI
// implements both; tests fake them.
#pragma once

#include <vector>

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CGeo;
class CGlobalSettings;
class CObject;

namespace qap {

// The view-update hints of the document's change notification.
enum ViewHint : int {
    HINT_REFIT = 1,             // refit the view volume and redraw
    HINT_REDRAW_OBJECT = 2,     // redraw the hint object at once
    HINT_HIGHLIGHT_PICKED = 3,  // draw the hint object picked, then invalidate
    HINT_INVALIDATE = 4         // invalidate every view but the sender
};

class IQapView {
public:
    virtual ~IQapView() = default;
    virtual void OnUpdate(IQapView* sender, int hint, CObject* hintObject) = 0;
    // Duration of the last frame drawn by any view, in seconds.
    virtual double GetLastFrameSeconds() const = 0;
    // The tree's CGeo::GetMeasure under this view's transformation (its
    // view matrix, scale and the two pan offsets).
    virtual double MeasureUnderView(const CGeo& tree) const = 0;
};

// The values that the command dialogs are given and return.
struct TranslationValues {
    CBox3D m_box;                 // given: the box of the selection
    CVektor m_vDirection;
    double m_dDistance = 0.0;
    BOOL m_bMoveOriginals = TRUE;
};

struct DilatationValues {
    CVektor m_vFactors{1.0, 1.0, 1.0};
    CVertex m_ptCentre;
    BOOL m_bMoveOriginals = TRUE;
};

struct MirrorValues {
    CVektor m_vNormal{0.0, 0.0, 1.0};
    CVertex m_ptPlanePoint;
    BOOL m_bMoveOriginals = TRUE;
};

struct RotationValues {
    CVektor m_vAxis{0.0, 0.0, 1.0};
    CVertex m_ptAxisPoint;
    double m_dAngle = 0.0; // radians
    BOOL m_bMoveOriginals = TRUE;
};

struct GridSnapValues {
    BYTE m_bGridOn = 0;
    double m_dGridSpacing = 0.0;
    BYTE m_bSnapOn = 0;
    double m_dSnapStep = 0.0;
};

inline constexpr int kCustomColorCount = 16;

// The modal dialogs of the document's commands. Each answers true for OK.
class IQapDocDialogs {
public:
    virtual ~IQapDocDialogs() = default;
    // The open-file dialog: shown with the filter index and folder; on OK
    // fills the chosen path and the filter index at closing.
    virtual bool OpenCadFile(const CString& initialFolder, int& filterIndex, CString& path) = 0;
    virtual bool Translation(TranslationValues& values) = 0;
    virtual bool Dilatation(DilatationValues& values) = 0;
    virtual bool Mirror(MirrorValues& values) = 0;
    virtual bool Rotation(RotationValues& values) = 0;
    // The colour dialog with its 16 custom colours (changed in place).
    virtual bool ChooseColor(COLORREF& color, COLORREF (&customColors)[kCustomColorCount]) = 0;
    virtual void ShowStatistics(const std::vector<CString>& lines) = 0;
    // The grid-snap dialog: whatever the answer, the values it holds at the
    // end are taken (after Cancel those it was given).
    virtual bool GridSnap(GridSnapValues& values) = 0;
    // The settings sheet and the export-option sheet edit a copy; changed
    // tells whether a page reported a change.
    virtual bool Settings(CGlobalSettings& copy, bool& changed) = 0;
    virtual bool ExportOptions(CGlobalSettings& copy, bool& changed) = 0;
};

} // namespace qap
