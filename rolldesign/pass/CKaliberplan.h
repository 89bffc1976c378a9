// The pass schedule of one design document: the root of the pass design
// model. It owns the starting stock, the limit reductions and the roll
// dimensions; the groove cross-sections of its positions read the roll
// values and the stock's area factor through it.
//
// The fields are kept in the order of the model (flags, counts, status
// text, then the owned objects). The pass table holds row 0 for the
// starting stock and one rolled product per pass.
//
// Archive (versionable schema 0; the roll dimensions are written in their
// document layout): the starting stock, the finished product, the limit
// reductions and the roll dimensions as objects; the has-plan byte; with a
// plan: table-calculated and has-3D bytes, the pass count n (WORD), the
// plan kind (BYTE), the requested pass count (int), the first-stand pass
// count m (WORD); with a calculated table the table as one object array of
// n + 1 rows; with 3D results the 3D time (64 bits) and the two groups.
// Loading checks the table (n + 1 rows, each with as many positions as the
// finished product, m not above n) and keeps the plan as it was when the
// record is damaged.
#pragma once

#include "CAusgangsmaterial.h"
#include "CGrenzabnahme.h"
#include "CWalzenabmessung.h"
#include "CWalzprodukt.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CObject.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Passes asked for by a new plan.
inline constexpr int PLAN_DEFAULT_PASS_COUNT = 5;
// The last stand index (five stands at most).
inline constexpr int PLAN_LAST_STAND = 4;
// The largest reduction a pass takes; a larger one is refused.
inline constexpr double PLAN_MAX_PASS_REDUCTION = 0.6;

class CMarkArray;
// The named parameter ids (ParameterIds.h).
enum EPositionValueId : int;
enum EPositionIntId : int;
enum EPlanEditId : int;

// The id of one edit of the pass table: a named parameter id
// (ParameterIds.h), so that no bare number reaches EditValue. An id that
// arrives as a number (the parameter of a control) is named explicitly.
// A pass of a position whose reduction lies outside its limit reductions.
struct SLimitBreach {
    int pass;
    double reduction;
    double limit; // the maximum it is above, or the minimum it is below
    bool above;
};

class CPlanEditId {
public:
    constexpr CPlanEditId(EPositionValueId id) : m_id(id) {}
    constexpr CPlanEditId(EPositionIntId id) : m_id(id) {}
    constexpr CPlanEditId(EPlanEditId id) : m_id(id) {}
    constexpr explicit CPlanEditId(int id) : m_id(id) {}
    constexpr int Get() const { return m_id; }

private:
    int m_id;
};

class CKaliberplan : public CObject {
    DECLARE_SERIAL(CKaliberplan)
public:
    // All flags 0, requested pass count 5, counts 0, status text " ", no
    // owned objects.
    CKaliberplan();
    ~CKaliberplan() override;
    // Scalars, status text, shrink table and deep copies of the parts, the
    // rows and the 3D groups, all linked to the copy; never the 3D output
    // array. Assignment clears the target first.
    CKaliberplan(const CKaliberplan& src);
    CKaliberplan& operator=(const CKaliberplan& src);

    // ---- life cycle ----
    // The plan of a new document from the user's stored defaults: limit
    // reductions, stock, roll dimensions and a finished product of two
    // positions sharing the stock's section (size kind 3 for a hot product,
    // else 2) with the roll gap. Answers 1.
    int InitNew(CProfile& profile);
    int InitNew();
    // Invalidate with reset, then the parts and the 3D output array go.
    void Clear();
    // The 3D results and the pass table go and the table counts as not
    // calculated; with reset also the shrink table, the pass count and the
    // plan.
    void Invalidate(int reset);
    // The 3D groups, the rows' cached geometry and the 3D output array.
    void Clear3DGroups();

    // ---- 3D results ----
    // Builds the pass table when missing, the rows' 3D products and roll
    // segments and the groups "3D-Products" and "3D-Segments", with
    // progress. 1 when built (has-3D set), 0 without a calculated table or
    // when the user cancelled.
    int Build3DGroups();
    // Clears the 3D results and copies the roll dimensions into rows 0..N;
    // nothing without a plan.
    void ApplyRollDimensionsToRows();
    // Asks the progress reporter whether the user cancelled, keeps the
    // answer and returns it.
    int PollCancel();
    // After loading: the rows' cached 3D geometry from the stored groups;
    // groups that hold too few surfaces for the rows drop the 3D results.
    void RestoreGeometryCaches();
    // One step of the length iteration of a position: the first iteration
    // scales the length v by the target volume T over the measured volume
    // V; later ones take the secant step through the previous length and
    // volume, at most 5 % of v, and keep v when the volume changed by at
    // most 1e-6.
    static double NextPositionLength(int iteration, double v, double V, double T, double previousV,
                                     double previousVolume);
    // Segment lengths of rows 1 to N (CWalzprodukt::ComputeSegmentLengths).
    void ComputeSegmentLengths();
    // The segment width of the stand of pass i among the roll dimensions
    // (the first stand's for a pass without a stand); 0 without dimensions.
    double GetStandRollValue(int pass) const;
    // Checks the roll-segment surfaces against the marks, keeps the found
    // points and reports their count (SurfaceCheck.cpp).
    void CheckSurfaces(CMarkArray* marks);
    // The points of the last check: one row of parameter points (u, v, 0)
    // per segment surface and mark, surfaces outer; null before a check,
    // after an empty mark list and after a cancel.
    const CVertexMatrix* GetCheckResult() const { return m_pCheckResult.get(); }
    // Angle and displacement of the first contact of stock and roll, per
    // pass, into the rows' first-contact records.
    void CalcFirstContact();

    // ---- setters of the dialogs ----
    // Invalidates with reset, takes the stock and gives positions 0 and 1
    // of the finished product its section (size kind 3 for a hot product,
    // else 2).
    void SetStartingMaterial(std::unique_ptr<CAusgangsmaterial> stock);
    void SetGrenzabnahme(std::unique_ptr<CGrenzabnahme> limits);
    // 0 when equal to the current ones; else a copy replaces them, the 3D
    // groups go and the roll-dimension update runs. Answers 1.
    int SetRollDimensions(const CWalzenabmessung& dims);

    // After the finished product changed: 0 when it equals the current one
    // or holds values no table can be calculated from (HasUsableValues);
    // else the plan takes a copy and, when it has passes, every row is
    // matched to the new positions (positions inserted where the best
    // match lies elsewhere, the last pass given the hot values of changed
    // positions, rows cut to the new count) and recalculated. Answers 1.
    int RebuildPassTable(const CFertigprodukt& product);

    // ---- pass calculation (PassCalculation.cpp) ----
    // Every step answers 0 on failure and keeps the values set so far.
    //
    // A new pass table for the requested pass count: n + 1 hot copies of
    // the finished product, named, with their stands' roll values, the
    // stock's shape in row 0, the product's in the last pass and between
    // them, per position, the shape sequence that the limit table allows
    // and whose passes reach the position's total reduction nearest the
    // middle of their limits (RankShapeSequences), then spread tables,
    // thermal reductions of the ends, the distribution of every other
    // position and the recalculation. A position that no sequence reaches
    // keeps the sequence that reaches furthest and stays undistributed:
    // CheckErrors reports it. 0 (nothing changed) without
    // stock, product of at least two positions, limits or roll dimensions,
    // and for a stock or product that is not usable (IsUsable,
    // HasUsableValues).
    int BuildPassTable();
    // Whether BuildPassTable has what it needs: stock, a product of at
    // least two positions, limits and roll dimensions, all usable.
    bool CanBuildPassTable() const;
    // Fillet radii of every pass, status text and table-calculated; nothing
    // without a plan or when the table is already calculated.
    void Recalculate();
    // One edit of the pass-table dialogs (ival: the integer of integer ids
    // and the taper mode); nonzero when accepted, which clears
    // table-calculated and the 3D groups. A value that is not a finite
    // number is refused; a refused reduction (16856, 16901; a failed search
    // included) leaves the pass table as it was, while a shape change or an
    // enabled position keeps what its distribution set.
    int EditValue(int pass, int pos, CPlanEditId id, double x, int ival);
    // Why the last EditValue was refused: every refusal gives a reason
    // (empty after an accepted edit). Code that refuses deeper down (a
    // section that cannot take a value, a distribution that cannot reach
    // the total) notes its reason with NoteRefusal; the first reason noted
    // during one edit is kept, and an edit refused without one gets the
    // general text.
    const CString& GetRefusalReason() const { return m_strRefusal; }
    void NoteRefusal(const CString& reason);
    // Tapers of every pass row; 0 without passes.
    int RecomputeRows();
    // The spread factor of a pass at a position, and all of them stored.
    double CalcSpreadFactor(int pass, int pos) const;
    void ApplySpreadFactors();
    // The roll-dimension update sequence; it ends in Recalculate.
    void UpdateAfterRollChange();
    // Spreads the total reduction of a position over the free passes.
    int DistributeReduction(int pos);
    // The same with one pass held at a given reduction.
    int DistributeWithFixedPass(int pass, int pos, double x);
    // A further first-stand pass: the reduction that keeps pass 1's height.
    int ApplyFirstStand(int pass, int pos);
    // Areas, lengths, spread factors and cap radii after reductions changed.
    void ApplyReductionsAtPosition(int pos);
    // Stores the spread table selector of a pass and position.
    void SelectSpreadTable(int pass, int pos);
    void SelectAllSpreadTables();
    // Sets the reductions of passes m + 1..n (corrected for spread) and
    // answers the product of (1 - r).
    double EvaluateReductions(int pos, const std::vector<double>& reductions);
    // The lower and upper limit reduction of every pass (entry 0 is 0).
    void GetPassLimits(int pos, std::vector<double>& lower, std::vector<double>& upper) const;
    // The reduction already covered by the previous pass's spread.
    double GetPrevSpreadRatio(int pass, int pos) const;
    // The rolled length in contact around a position, 1e6 when unbounded.
    double ContactLength(int pass, int pos) const;
    void ApplyCapRadius(int pass, int pos);
    void ComputeVolumePasses();
    void ComputeAreaPasses();
    void ComputeLengthPasses();
    int RedistributeAll(double x);
    int RedistributeFirstStand(int pos, double x);
    int ChangeShapeAlongPasses(int pass, int pos, int flags);
    int ChangeShapeAtPass(int pass, int pos, int flags);
    // A copy of the record into row `pass` (0..n) while a plan exists.
    void SetErstkontakt(int pass, const CErstkontakt& record);
    // Invalidates with reset when the count differs from n and the kind
    // changes or is 1, or when the kind changes to 0; stores both.
    void SetPassCount(int kind, int count);
    // A new first-stand pass count invalidates with reset.
    void SetProcessMode(int m);

    // ---- checks before the 3D groups (PlanChecks.cpp) ----
    // Empties the list and adds the text of every error (stock, bore,
    // segment widths of the stands, roll gap, collar, entry edge and cap
    // radius against the stock and the roll; then every section of the
    // passes that cannot be built, text 13068 with pass name and position
    // number; then every position whose reduction the passes do not reach
    // as distributed, text 13069 with the position number, its total
    // reduction, the pass count and the most those passes reach with the
    // current limits); 1 when there is one.
    int CheckErrors(CStringArray& list, int always) const;
    // The passes from firstPass on whose reduction at the position lies
    // outside their limit reductions by more than half a tenth of a
    // percent (what the tables show), in pass order.
    std::vector<SLimitBreach> PassesOutsideLimits(int pos, int firstPass) const;
    // The positions (from 2) whose free passes do not take the total
    // reduction as the tables show it.
    std::vector<int> UndistributedPositions() const;
    // The product of 1 - r that the free passes of a position must make.
    double DistributionTarget(int pos) const;
    // Lays out again, as building the plan does, every such position that
    // the current limits let its passes reach (after the limits were
    // raised); answers how many.
    int LayOutUndistributedPositions();
    // Recomputes the finished product's fillet radii, then lists the
    // warnings (roll diameter not a standard one, product longer than
    // 0.75 pi D0; then every section of the passes whose fit missed its
    // nominal area, text 13066 with pass name, position number and the
    // areas); 1 when there is one.
    int CheckWarnings(CStringArray& list, int always);
    // Text 13066 for the section of the pass and position when its fit
    // missed its nominal area (fitting it when not fitted); empty else.
    CString DescribeAreaMiss(int pass, int pos) const;
    // The texts of DescribeAreaMiss for every pass of the position, one a
    // line; empty when every groove of the position reaches its area.
    CString DescribeAreaMisses(int pos) const;
    // Calls fn(pass, position, section) for every section of passes 1..n.
    void ForEachPassSection(const std::function<void(int, int, CQuerschnitt&)>& fn) const;
    // The largest end x of the side-B segment contours of positions 1..
    // of the pass row (0 for fewer than two positions).
    double GetMaxContourExtent(int pass) const;

    // ---- table queries ----
    // Rows of the pass table (0 without one).
    int GetRowCount() const { return int(m_passTable.size()); }
    // 0 without a plan; else n, less 1 with m = 2 and less 2 with m = 3.
    int GetLastPassIndex() const;
    // 0 without a plan; else the last pass index, plus 1 when the last row
    // has corner-profile sections.
    int CountTemplatePasses() const;

    // ---- accessors by (pass, position); pass 0 is the stock's row ----
    // The row of a pass; a pass outside the table raises the
    // invalid-argument error.
    CWalzprodukt& GetRow(int pass) const;
    CWalzposition* GetPosition(int pass, int pos) const;
    // Pass 0: the stock's hot area; else the section's nominal area.
    double GetSectionArea(int pass, int pos) const;
    // The section's flags word; 0 for a pass outside 0..n.
    int GetSectionFlags(int pass, int pos) const;
    int GetSectionMode(int pass, int pos) const;
    int GetEdgeMode(int pass, int pos) const;
    int GetAngleMode(int pass, int pos) const;
    int GetPositionMode(int pass, int pos, int id) const;
    double GetPositionAuxValue(int pass, int pos) const;
    double GetPositionValue(int pass, int pos, int id) const;
    // The taper in a mode (ETaperMode); pass 0 and position 0 read 0.
    double GetScaledPositionValue(int pass, int pos, int mode) const;
    int SetScaledPositionValue(int pass, int pos, double x, int mode);
    // While a plan exists: 0, then the position's reduction in passes 1..n.
    std::vector<double> GetValueAlongPasses(int pos) const;
    // Segment area of the section, and the same over its nominal area.
    double GetSectionExtent(int pass, int pos) const;
    double GetSectionExtentRatio(int pass, int pos) const;
    double EvalSection(int pass, int pos, double (*fn)(CQuerschnitt*)) const;
    double EvalSectionCode(int pass, int pos, double (*fn)(CQuerschnitt*, int), int code) const;
    // Pass above 0, position from 2, the previous pass with spread and
    // this one without.
    bool HasPassGroupChange(int pass, int pos) const;
    bool IsPositionEnabled(int pass, int pos) const;
    // Sets a value and invalidates the row; an accepted reduction r in a
    // pass strictly between 0 and n also sets the nominal area to (1 - r)
    // times the previous pass's.
    int SetPositionValue(int pass, int pos, int id, double x);

    void Serialize(CArchive& ar) override;

    // The stand whose roll values pass e uses: -1 for pass 0 and for the
    // further passes of the first stand (pass 2 with m = 2, passes 2 and 3
    // with m = 3), else the pass's stand counted from 0, at most 4.
    int GetStandIndex(int pass) const;
    // Whether the pass opens a stand (it has a stand index).
    bool CheckIndex(int pass) const;
    // Names every row of the table and gives it its pass and stand index.
    void NamePasses();
    // The thermal area loss of every pass (entry 0 is 0).
    void ComputeShrinkTable();

    // The roll value of a parameter id: roll diameter (16912), roll gap
    // (16911), collar radius (16860), cap fillet radius (16939); 0 for any
    // other id and while the plan has no roll dimensions.
    double GetRollValue(int id) const;
    // The starting stock's area factor; the default without a stock.
    double GetStockAreaFactor() const;
    // The name of pass-table row i; an index outside the table raises the
    // invalid-argument error.
    CString GetPassName(int i) const;
    // 1 + e - i k / n with the stock's expansion e and shrink coefficient
    // k and the pass count n (1 + e while the plan has no passes).
    double GetPassExpansionFactor(int i) const;

    // Take ownership of a new part (the old one is deleted).
    void SetStartingStock(std::unique_ptr<CAusgangsmaterial> stock);
    void SetRollDimensionValues(std::unique_ptr<CWalzenabmessung> dims);
    CAusgangsmaterial* GetStartingStock() const { return m_pStartingStock.get(); }
    CWalzenabmessung* GetRollDimensions() const { return m_pRollDimensions.get(); }
    CFertigprodukt* GetFinishedProduct() const { return m_pFinishedProduct.get(); }
    CGrenzabnahme* GetGrenzabnahme() const { return m_pGrenzabnahme.get(); }

    // ---- state ----
    // A plan (pass count, pass table) has been set up.
    bool HasPlan() const { return m_bHasPlan != 0; }
    // The pass table holds calculated values.
    bool IsTableCalculated() const { return m_bTableCalculated != 0; }
    // The two 3D groups exist.
    bool Has3D() const { return m_bHas3D != 0; }
    // The 3D groups belong to a plan that no longer passes its checks (a
    // plan read so, or one whose Generate was refused): they and what is
    // made of them are not current. Building or clearing the 3D groups
    // ends it. Not stored.
    void Mark3DStale() { m_b3DStale = 1; }
    bool Is3DStale() const { return m_bHas3D != 0 && m_b3DStale != 0; }
    // The 3D groups exist and follow from the plan as it is.
    bool HasCurrent3D() const { return m_bHas3D != 0 && m_b3DStale == 0; }
    // Build3DGroups is running, and whether the user cancelled the last run
    // (or the last surface check).
    bool IsBusy() const { return m_bBusy != 0; }
    bool WasCancelled() const { return m_bCancelled != 0; }
    // The kind given with the requested pass count, the passes asked for,
    // the passes of the first stand (m) and the passes of the table (n).
    int GetPlanKind() const { return m_nPlanKind; }
    int GetRequestedPassCount() const { return m_nRequestedPassCount; }
    int GetFirstStandPassCount() const { return m_nFirstStandPassCount; }
    int GetPassCount() const { return m_nPassCount; }
    // When the 3D groups were built (seconds since the epoch).
    std::int64_t Get3DTime() const { return m_t3DTime; }
    const CString& GetStatusText() const { return m_strStatus; }
    // The thermal area loss of every pass (entry 0 is 0); empty without a
    // plan.
    const std::vector<double>& GetShrinkTable() const { return m_shrinkTable; }
    // The groups "3D-Products" and "3D-Segments"; null before Generate.
    CGroupList* Get3DProducts() const { return m_p3DProducts.get(); }
    CGroupList* Get3DSegments() const { return m_p3DSegments.get(); }

private:
    // The pass table and its calculated flag, as a refused edit restores
    // them.
    struct STableState {
        std::vector<std::unique_ptr<CWalzprodukt>> rows;
        BYTE tableCalculated = 0;
    };
    STableState SaveTableState() const;
    void RestoreTableState(STableState state);
    // The dispatch of EditValue by id.
    int ApplyEdit(int pass, int pos, int id, double x, int ival);
    // The reduction of a position along the passes of the first stand and
    // the most that the free passes reach at their upper limits (products
    // of 1 - r).
    double FreePassReach(int pos, int except = -1) const;
    // The limits behind FreePassReach, one item a free pass: its name, its
    // shapes and the largest reduction it may take (the shapes' limit, or
    // the largest any pass takes where that is less).
    CString DescribeReachLimits(int pos) const;
    // The builder's choice of the shapes of passes 1..n-1 at a position
    // (PassShapes.cpp): candidate shape sequences, best first.
    std::vector<std::vector<int>> RankShapeSequences(int pos) const;
    // Puts a shape sequence into passes 1..n-1 of a position and
    // distributes its reduction; 1 when the distribution succeeded.
    int TryShapeSequence(int pos, const std::vector<int>& shapes);

    // Tests put plans together in states that no command reaches in one
    // step (a pass table set row by row, a flag set by hand); they reach the
    // fields through this view of them, which only the tests define.
    friend class CKaliberplanFields;

    CString m_strRefusal; // not stored, not copied

    BYTE m_bHasPlan = 0;
    BYTE m_bTableCalculated = 0;
    BYTE m_bHas3D = 0;
    BYTE m_b3DStale = 0; // not stored
    // While Build3DGroups runs, and whether the user cancelled it (not
    // stored).
    BYTE m_bBusy = 0;
    BYTE m_bCancelled = 0;
    BYTE m_nPlanKind = 0;
    int m_nRequestedPassCount = PLAN_DEFAULT_PASS_COUNT;
    WORD m_nFirstStandPassCount = 0;
    WORD m_nPassCount = 0;
    std::int64_t m_t3DTime = 0;
    CString m_strStatus;
    std::unique_ptr<CAusgangsmaterial> m_pStartingStock;
    std::vector<std::unique_ptr<CWalzprodukt>> m_passTable;
    std::vector<double> m_shrinkTable;
    std::unique_ptr<CGroupList> m_p3DProducts;
    std::unique_ptr<CGroupList> m_p3DSegments;
    std::vector<std::unique_ptr<CObject>> m_3DOutput; // not stored, not copied
    std::unique_ptr<CVertexMatrix> m_pCheckResult;      // not stored, not copied
    std::unique_ptr<CFertigprodukt> m_pFinishedProduct;
    std::unique_ptr<CGrenzabnahme> m_pGrenzabnahme;
    std::unique_ptr<CWalzenabmessung> m_pRollDimensions;
};
