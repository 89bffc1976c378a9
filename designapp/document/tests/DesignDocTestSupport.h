// Fakes for the design document's tests: views that count their updates,
// dialogs that answer as told and record what they were given, and a
// progress sink that records the commands.
#pragma once

#include "designapp/document/CDesignDocument.h"

#include "rolldesign/sheets/CDocOptions.h"

#include "platform/CObArray.h"
#include "platform/CString.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <string>
#include <utility>
#include <vector>

namespace doctest {

// Stands in for everything the design document talks to, so that a test can run commands without a
// window. The fixture at the end owns the fakes, hands the document pointers to them and then
// starts a new design. A test first sets the answers, then calls the document, then reads what was
// recorded. Calls flow from the document into the fakes, and answers go back through return values
// and reference parameters. Nothing resets itself between commands, so settings and most records
// carry over until the test changes them.
class CFakeViews : public brontal::IDesignViews {
public:
    void UpdateAllViews() override { ++updates; }
    bool StartModelPolygon() override
    {
        ++pickRequests;
        return hasImportedView;
    }
    void UpdateHeaderFileName(const CString& title) override { titles.push_back(title.std()); }
    void ShowStatusText(const CString& text) override { statusTexts.push_back(text.std()); }

    int updates = 0;
    int pickRequests = 0;
    bool hasImportedView = false;
    std::vector<std::string> titles;
    std::vector<std::string> statusTexts;
};

// Each dialog adds to `calls` and returns at once. An edit hook, where one is set, changes the
// caller's object before the dialog returns, as a user's typing would. An empty hook is skipped
// and leaves the object as it came.
class CFakeDialogs : public brontal::IDesignDialogs {
public:
    int DeriveMass(brontal::SDeriveMassValues& v) override
    {
        ++calls;
        // Copied before the hook runs, so this holds what the document offered and not what the
        // test typed.
        shownDerive = v;
        if (editDerive)
            editDerive(v);
        return result;
    }
    int MassList(CMasListArray&, int positionCount) override
    {
        ++calls;
        shownPositionCount = positionCount;
        return result;
    }
    int MassStandard(brontal::SMassStandardValues& v) override
    {
        ++calls;
        shownMassStandard = v;
        return result;
    }
    int FinishedProduct(CFertigprodukt&, const CAusgangsmaterial*) override
    {
        ++calls;
        return result;
    }
    int EditGroove(CKaliberplan& plan, CKaliberplan& working) override
    {
        ++calls;
        // Only the addresses are kept. They show which two plans were passed, but do not keep
        // either alive after the call.
        editorPlan = &plan;
        editorWorking = &working;
        if (editGroove)
            editGroove(working);
        return result;
    }
    void GenerationErrors(const CStringArray& errors) override
    {
        ++calls;
        // Appends without clearing: two runs with one error each leave two entries, so a test that
        // looks at one run clears the list first.
        for (INT_PTR i = 0; i < errors.GetSize(); ++i)
            shownErrors.push_back(errors[i].std());
    }
    int GenerationWarnings(const CStringArray& warnings) override
    {
        ++calls;
        for (INT_PTR i = 0; i < warnings.GetSize(); ++i)
            shownWarnings.push_back(warnings[i].std());
        // Has its own answer, so that changing `result` for another dialog does not also decide
        // whether warnings are accepted.
        return warningsResult;
    }
    int StartingMaterial(CAusgangsmaterial&, brontal::SSheetReport& report) override
    {
        ++calls;
        // The report is replaced whole on each call, so flags a test sets for one sheet reach the
        // next one too unless it puts back an empty report.
        report = sheetReport;
        return result;
    }
    int LimitReduction(CGrenzabnahme& limits) override
    {
        ++calls;
        if (editLimits)
            editLimits(limits);
        return result;
    }
    int RollSegments(CWalzenabmessung& dims, brontal::SSheetReport& report) override
    {
        ++calls;
        if (editRollDimensions)
            editRollDimensions(dims);
        report = sheetReport;
        return result;
    }
    int DrawingLayout(CDrawingSetting&, brontal::SSheetReport& report) override
    {
        ++calls;
        report = sheetReport;
        return result;
    }
    int TitleBlock(CTitleBlock& block, brontal::SSheetReport& report) override
    {
        ++calls;
        if (editTitleBlock)
            editTitleBlock(block);
        report = sheetReport;
        return result;
    }
    int ExchangeInterface(CInterfaceSettings& settings, brontal::SSheetReport& report) override
    {
        ++calls;
        if (editInterface)
            editInterface(settings);
        report = sheetReport;
        return result;
    }
    int ProcessControl(brontal::SProcessControlValues& v) override
    {
        ++calls;
        // The document's values are overwritten, not recorded; a test that needs particular ones
        // fills `processControl` beforehand.
        v = processControl;
        return result;
    }
    int MassPolygon(CVertexArray& polygon, bool& pickInView) override
    {
        ++calls;
        if (editPolygon)
            editPolygon(polygon);
        pickInView = askPicking;
        return result;
    }
    int SurfaceCheck(CMarkArray&) override
    {
        ++calls;
        return result;
    }
    bool FirstContact(CKaliberplan&) override
    {
        ++calls;
        return firstContactChanged;
    }
    bool ChooseCadImportFile(CString& path, int& type) override
    {
        ++calls;
        path = importPath;
        type = importType;
        return importChosen;
    }
    void CadStatistics(const CStringArray& lines) override
    {
        ++calls;
        // Unlike the error and warning lists, this keeps the last call's lines only.
        statistics.clear();
        for (int i = 0; i < lines.GetSize(); ++i)
            statistics.push_back(lines[i].std());
    }

    bool ChooseCadExportFile(const brontal::CDocOptions& options, CString& path, int& type,
                             brontal::CDocOptions& chosen) override
    {
        ++calls;
        shownExportOptions = options;
        // The hook gets `chosen`, the options to be handed back; `options` is read only for the
        // record.
        if (editExportOptions)
            editExportOptions(chosen);
        // Path and type are filled in even when the answer is false, so a cancelled dialog still
        // hands back a path that the caller must not use.
        path = exportPath;
        type = exportType;
        return exportChosen;
    }
    bool ChooseSheetExportFile(CString& path) override
    {
        ++calls;
        ++sheetExportAsked;
        path = exportPath;
        return exportChosen;
    }

    // The export's save dialogs: what they answer and were shown.
    CString exportPath;
    int exportType = 0;
    // False means cancelled, so an export writes nothing until a test sets this. Both save dialogs
    // share it, together with `exportPath`.
    bool exportChosen = false;
    int sheetExportAsked = 0;
    brontal::CDocOptions shownExportOptions;
    std::function<void(brontal::CDocOptions&)> editExportOptions;

    CString importPath;
    int importType = 0;
    bool importChosen = false;
    std::vector<std::string> statistics;

    int calls = 0;
    // Shared by the dialogs that return an int, except the warnings. A test that sets another code
    // for one command has to restore IDOK afterwards.
    int result = IDOK;
    int warningsResult = 1;
    bool askPicking = false;
    bool firstContactChanged = false;
    // Stays -1 until the mass list is shown, which tells "never asked" from a count of 0.
    int shownPositionCount = -1;
    brontal::SMassStandardValues shownMassStandard;
    brontal::SDeriveMassValues shownDerive;
    std::function<void(brontal::SDeriveMassValues&)> editDerive;
    brontal::SSheetReport sheetReport;
    brontal::SProcessControlValues processControl;
    CKaliberplan* editorPlan = nullptr;
    CKaliberplan* editorWorking = nullptr;
    std::function<void(CKaliberplan&)> editGroove;
    std::function<void(CTitleBlock&)> editTitleBlock;
    std::function<void(CWalzenabmessung&)> editRollDimensions;
    std::function<void(CGrenzabnahme&)> editLimits;
    std::function<void(CInterfaceSettings&)> editInterface;
    std::function<void(CVertexArray&)> editPolygon;
    std::vector<std::string> shownErrors;
    std::vector<std::string> shownWarnings;
};

// A progress command as the document issued it: texts (codes 4 and 5) as
// their text, other values as numbers.
struct SProgressCall {
    int code;
    INT_PTR value;
    std::string text;
    bool operator==(const SProgressCall&) const = default;
};

class CProgressRecorder {
public:
    // The sink holds a pointer to this recorder, which must therefore stay in place and outlive
    // whoever calls the sink.
    brontal::ProgressSink Sink()
    {
        return [this](int code, INT_PTR value) {
            const bool text = code == 4 || code == 5;
            // For codes 4 and 5 the value is really a pointer to a terminated string, which must
            // not be null. The text is copied at once and the number stored as 0, since an address
            // would differ from run to run and spoil comparisons: code 4 with "abc" becomes {4, 0,
            // "abc"}, code 2 with 7 becomes {2, 7, ""}.
            calls.push_back({code, text ? 0 : value, text ? std::string(reinterpret_cast<const char*>(value)) : ""});
            return 0;
        };
    }
    std::vector<SProgressCall> calls;
};

// A document wired to the fakes, with a fresh design and the message boxes
// recorded.
class CDocumentFixture {
public:
    CDocumentFixture() : m_scope(boxes)
    {
        doc.SetViews(&views);
        doc.SetDialogs(&dialogs);
        doc.SetProgressSink(progress.Sink());
        // Comes last, so that the new design is created with the fakes already attached and the
        // message boxes already recorded.
        doc.OnNewDocument();
    }

    CRecordingMessageBoxService boxes;
    CFakeViews views;
    CFakeDialogs dialogs;
    CProgressRecorder progress;
    // Declared after the fakes it points to, so it is destroyed before them.
    brontal::CDesignDocument doc;

private:
    // Takes `boxes` by name, so it has to be declared after it. As the last member it is also the
    // first to go, while the service is still alive.
    CMessageBoxServiceScope m_scope;
};

} // namespace doctest
