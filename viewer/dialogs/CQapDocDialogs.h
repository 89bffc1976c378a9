// The viewer document's dialogs (IQapDocDialogs) built from the viewer's
// dialog windows, and the application's colour-setup command.
//
// How the main frame plugs them in: it keeps one CQapDocDialogs with itself
// as the parent and gives it to each document (CQapDoc::SetDialogs); the
// colour-setup command calls RunColorSetupCommand with a function that
// hands the two schemes to every view. Every dialog runs through the dialog
// host (DialogHost.h), which window tests replace.
#pragma once

#include <functional>

#include "viewer/model/CColorSetup.h"
#include "viewer/model/QapDocInterfaces.h"

class CProfile;
class wxWindow;

namespace qap {

class CQapDocDialogs : public IQapDocDialogs {
public:
    explicit CQapDocDialogs(wxWindow* parent) : m_pParent(parent) {}

    bool OpenCadFile(const CString& initialFolder, int& filterIndex, CString& path) override;
    bool Translation(TranslationValues& values) override;
    bool Dilatation(DilatationValues& values) override;
    bool Mirror(MirrorValues& values) override;
    bool Rotation(RotationValues& values) override;
    bool ChooseColor(COLORREF& color, COLORREF (&customColors)[kCustomColorCount]) override;
    void ShowStatistics(const std::vector<CString>& lines) override;
    bool GridSnap(GridSnapValues& values) override;
    bool Settings(CGlobalSettings& copy, bool& changed) override;
    bool ExportOptions(CGlobalSettings& copy, bool& changed) override;

private:
    wxWindow* m_pParent;
};

// Command 15043: loads a fresh colour configuration from the profile, shows
// the colour-setup dialog on it and, when it ends with a change, saves the
// configuration and hands copies of the screen and printer defaults to
// `distribute` (every view takes its own copies). Answers the dialog's end
// code. After Cancel or OK without a change nothing is saved.
using ColorSchemeSink = std::function<void(const CColorSetup& screen, const CColorSetup& printer)>;
int RunColorSetupCommand(wxWindow* parent, CProfile& profile, const ColorSchemeSink& distribute);

} // namespace qap
