// The line chart of a mass distribution: area over length position with a
// grid and scale, shaded station bands, per-station texts, a legend and name
// labels with leader lines; picking, selecting, hiding and duplicating
// curves.
//
// The chart works on its own copies of the document's valid items (adjusted
// to their start positions and filtered); hiding, restoring and duplicating
// reach through to the document's items by sequence number (the document
// list is renumbered before a chart is made of it).
//
// Coordinates: the frame rectangle and the plot area are in logical units of
// the drawing context, whose y axis points up (top > bottom); data map to
// them by device = scale * data + offset per axis (UpdateTransform).
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "platform/Types.h"
#include "rolldesign/mass/CMasListItem.h"

#include <array>
#include <memory>
#include <vector>

class CDC;

// Colours of the chart.
inline constexpr COLORREF MASS_CHART_PLOT_COLOUR = RGB(250, 250, 250); // default of "Color1"
inline constexpr COLORREF MASS_CHART_BAND_COLOUR = RGB(230, 230, 240); // default of "Color2"
inline constexpr COLORREF MASS_CHART_GRID_COLOUR = RGB(128, 128, 128);
inline constexpr COLORREF MASS_CHART_LABEL_COLOUR = RGB(255, 255, 198);
// Profile keys of the two fill colours (texts of the program's own table).
inline constexpr UINT IDS_MASS_COLOUR1_KEY = 12598;
inline constexpr UINT IDS_MASS_COLOUR2_KEY = 12630;

// Texts of the axis titles, with their units (x along the product in mm,
// y the section area in mm^2).
inline constexpr UINT IDS_MASS_CHART_X_TITLE = 12104;
inline constexpr UINT IDS_MASS_CHART_Y_TITLE = 12105;
// The legend: an item's name and its volume (the area under its curve,
// mm^2 times mm, over 1000) in cm^3.
inline constexpr const char* MASS_CHART_LEGEND_FORMAT = "%s %.1f cm\xC2\xB3";

// GetItem flags.
inline constexpr int MASS_CHART_DOCUMENT_LIST = 1; // the document list instead of the chart list
inline constexpr int MASS_CHART_BY_SEQUENCE = 2;   // the index is a sequence number

// Entries of the hidden stack.
inline constexpr int MASS_CHART_HIDDEN_MAX = 20;

class CMassChart {
public:
    // Copies of the document's valid items (null: none), each adjusted,
    // filtered and labelled "%s %.1f cm3" (name, document total / 1000); the
    // data range is the box of their curves with xmax * 1.01 and ymax *
    // 1.02 (an empty box keeps the default range).
    explicit CMassChart(CMasListArray* documentItems = nullptr);
    ~CMassChart();
    CMassChart(const CMassChart&) = delete;
    CMassChart& operator=(const CMassChart&) = delete;

    // The defaults (the chart items stay).
    void Init();

    void SetRect(int left, int top, int right, int bottom);
    // Normalises the box; the first range accepted also takes in y = 0. An
    // empty (or not finite) box changes nothing; otherwise the tick steps
    // follow the range (see TickStep).
    void SetRange(double xmin, double xmax, double ymin, double ymax);
    CBox2D GetDataRange() const;
    double GetTickStepX() const { return m_tickX; }
    double GetTickStepY() const { return m_tickY; }
    // Shifts the range by (dx, dy) when |dx| + |dy| > 0.
    void Pan(double dx, double dy);
    // Data to logical units of the context (rounded half away from zero)
    // and back, with the transform of the last Draw (or UpdateTransform).
    POINT DataToScreen(const CPoint2D& p) const;
    CPoint2D ScreenToData(POINT p) const;
    // The transform from the plot area and the range.
    void UpdateTransform();
    // Sets the plot area directly (Draw computes it from the frame).
    void SetPlotArea(int left, int bottom, int right, int top);

    void Draw(CDC* pDC);

    // Null for index < 0 or an index outside the list.
    CMasListItem* GetItem(int index, int flags = 0);
    int GetItemCount() const { return m_pItems ? int(m_pItems->GetSize()) : 0; }
    CMasListArray* GetItems() { return m_pItems.get(); }

    // Selects chart item index alone (and resets the drag offset); answers
    // the index of the last item selected before, -1 when none.
    int Select(int index);
    // Selects the curve under the point (logical units); its index or -1.
    int SelectAt(POINT p);
    // Hides chart item index (and its document item), keeping the index on
    // a stack of MASS_CHART_HIDDEN_MAX (the oldest is dropped); with restore
    // shows the item hidden last again.
    void HideItem(int index, bool restore);
    int GetHiddenCount() const { return m_nHidden; }
    // Duplicates document item index and appends a chart copy of the new
    // item; answers the copy's chart index.
    int DuplicateItem(int documentIndex);
    // Stations positions[i] + offset for i = 0 .. n; every chart item gets
    // its station values, and with a finished-product item (kind 5) the
    // items with groups compare their groups with it.
    void SetStations(int n, const double* positions, double offset);
    int GetStationCount() const { return m_nStations; }

    void SetDragOffset(double dx) { m_dDragOffset = dx; }
    double GetDragOffset() const { return m_dDragOffset; }

    // The tick step of a range: 10^p times the first of 0.1, 0.2, 0.25, 0.5,
    // 1 within 1e-6 of s / 10^p or above it, s = range / 10, p = ceil(log10 s).
    static double TickStep(double range);
    // A scale label: "%.2f", read back, "%G", a three-digit exponent cut to
    // two digits.
    static CString FormatTickLabel(double value);

private:
    CBox2D GetItemsBox() const;
    // A chart copy of a document item.
    CMasListItem MakeChartCopy(const CMasListItem& documentItem) const;
    void DrawBands(CDC* pDC);
    void DrawGrid(CDC* pDC, int w);
    void DrawLabels(CDC* pDC, int w, int h);
    void DrawCurves(CDC* pDC);
    void DrawStationTexts(CDC* pDC, int h);
    void DrawLegend(CDC* pDC, int w, int h);
    // The titles of both axes with their units.
    void DrawAxisTitles(CDC* pDC, int w, int h);

    std::unique_ptr<CMasListArray> m_pItems;
    CMasListArray* m_pDocItems = nullptr;
    int m_nStations = 0;
    std::vector<double> m_stations;
    int m_bIncludeZeroY = 1;
    RECT m_frame{0, 0, 0, 0};
    int m_plotLeft = 0;
    int m_plotBottom = 1000;
    int m_plotRight = 1000;
    int m_plotTop = 0;
    double m_xmin = 0.0;
    double m_ymin = 0.0;
    double m_xmax = 1000.0;
    double m_ymax = 1000.0;
    double m_scaleX = 1.0;
    double m_scaleY = -1.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_tickX = 100.0;
    double m_tickY = 100.0;
    int m_nHidden = 0;
    std::array<int, MASS_CHART_HIDDEN_MAX> m_hidden{};
    double m_dDragOffset = 0.0;
};
