// Fakes for the document's tests: a view that records its updates, dialogs
// that answer from fields, and small geometry (surfaces and meshes).
#pragma once

#include <memory>
#include <vector>

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/MessageBox.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"

namespace qaptest {

// Equality compares the object by address, so a test checks that the very same object was passed
// on, not one that looks like it.
struct Update {
    int hint;
    CObject* object;
    bool operator==(const Update& o) const { return hint == o.hint && object == o.object; }
};

class CFakeView : public qap::IQapView {
public:
    // Updates are appended in the order of arrival and never cleared here; the sending view is not
    // recorded. The object pointers are not owned, so they are only good for comparison.
    void OnUpdate(qap::IQapView*, int hint, CObject* object) override { updates.push_back({hint, object}); }
    double GetLastFrameSeconds() const override { return lastFrame; }
    double MeasureUnderView(const CGeo&) const override { return measure; }
    std::vector<Update> updates;
    double lastFrame = 0.0;
    double measure = 0.0;
};

// The transformation dialogs hand out their prepared values whatever `ok` says, so after a Cancel
// the caller's values have changed although the answer is false. GridSnap is the exception.
class CFakeDialogs : public qap::IQapDocDialogs {
public:
    bool OpenCadFile(const CString& folder, int& filterIndex, CString& path) override
    {
        // Recorded before the cancel check, so a test can see what the dialog was offered even
        // when `openOk` is false. In that case the caller's filter index and path stay untouched.
        shownFolder = folder;
        shownFilterIndex = filterIndex;
        if (!openOk)
            return false;
        filterIndex = closingFilterIndex;
        path = chosenPath;
        return true;
    }
    bool Translation(qap::TranslationValues& v) override
    {
        // Must be saved first, because the assignment below replaces the whole value, box
        // included.
        givenBox = v.m_box;
        v = translation;
        return ok;
    }
    bool Dilatation(qap::DilatationValues& v) override
    {
        v = dilatation;
        return ok;
    }
    bool Mirror(qap::MirrorValues& v) override
    {
        v = mirror;
        return ok;
    }
    bool Rotation(qap::RotationValues& v) override
    {
        v = rotation;
        return ok;
    }
    bool ChooseColor(COLORREF& color, COLORREF (&custom)[qap::kCustomColorCount]) override
    {
        // The custom colours are copied before slot 0 is overwritten, so `shownCustom` keeps what
        // the caller passed in and not what the dialog returned.
        for (int i = 0; i < qap::kCustomColorCount; ++i)
            shownCustom[i] = custom[i];
        color = chosenColor;
        custom[0] = chosenColor;
        return ok;
    }
    void ShowStatistics(const std::vector<CString>& lines) override { statistics = lines; }
    bool GridSnap(qap::GridSnapValues& v) override
    {
        if (ok)
            v = gridSnap; // Cancel leaves the values it was given
        return ok;
    }
    bool Settings(CGlobalSettings& copy, bool& changed) override
    {
        // Only this one field of the copy changes, and it does so even when the answer is Cancel.
        // A test can therefore tell whether the caller took the copy over.
        copy.m_dMeshTolerance = settingsTolerance;
        changed = settingsChanged;
        return ok;
    }
    bool ExportOptions(CGlobalSettings& copy, bool& changed) override
    {
        copy.m_nNumberFormat = 7;
        changed = settingsChanged;
        return ok;
    }

    bool ok = true;
    bool openOk = true;
    int closingFilterIndex = 1;
    CString chosenPath;
    CString shownFolder;
    int shownFilterIndex = 0;
    CBox3D givenBox;
    qap::TranslationValues translation;
    qap::DilatationValues dilatation;
    qap::MirrorValues mirror;
    qap::RotationValues rotation;
    COLORREF chosenColor = RGB(1, 2, 3);
    COLORREF shownCustom[qap::kCustomColorCount] = {};
    std::vector<CString> statistics;
    qap::GridSnapValues gridSnap;
    double settingsTolerance = 0.1;
    bool settingsChanged = true;
};

// A unit square patch at height z.
inline CBezSurf* MakeSquare(double z, const char* name = "square")
{
    // The corners go row by row, (0,0), (1,0), (0,1), (1,1), and not round the outline as the
    // points of MakeMesh do.
    return new CBezSurf(CVertex(0, 0, z), CVertex(1, 0, z), CVertex(0, 1, z), CVertex(1, 1, z), CString(name));
}

// A small planar mesh (a triangle fan of four points in z = 0).
inline CTrirep* MakeMesh()
{
    CVertexArray points;
    points.Add(CVertex(0, 0, 0));
    points.Add(CVertex(2, 0, 0));
    points.Add(CVertex(2, 2, 0));
    points.Add(CVertex(0, 2, 0));
    return new CTrirep(points, CVektor(0, 0, 1));
}

// Installs a recording message box for the lifetime of the object.
class ScopedMessageBoxes {
public:
    // `service` is declared before `m_previous` and so is already constructed when its address is
    // installed. Nested instances must end in reverse order for the right service to come back.
    ScopedMessageBoxes() : m_previous(SetMessageBoxService(&service)) {}
    ~ScopedMessageBoxes() { SetMessageBoxService(m_previous); }
    CRecordingMessageBoxService service;

private:
    IMessageBoxService* m_previous;
};

} // namespace qaptest

namespace qaptest {

// All six bounds of a box, for whole-value comparisons.
inline std::vector<double> Bounds(const CBox3D& b)
{
    // Minimum and maximum alternate axis by axis; the expected lists in the tests are written in
    // this order.
    return {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
}

// The box the tests expect of a document whose scene box has not been refitted.
inline std::vector<double> HundredBox()
{
    return {-100.0, 100.0, -100.0, 100.0, -100.0, 100.0};
}

} // namespace qaptest
