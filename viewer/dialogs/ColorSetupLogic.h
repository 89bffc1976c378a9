// The rules of the colour-setup dialogs, apart from their windows:
//   CColorSetupLogic  the list of schemes and the two defaults (layout 8090)
//   CItemColorLogic   one scheme: its name, colours and lights (8100)
//   CLightSetupLogic  the lights of a scheme (8110)
// They work on the caller's CColorConfig; nothing is saved here. The item
// dialog changes the configuration only in its OK, so its Cancel leaves it
// as it was; the caller saves only after a non-zero result of the list.
#pragma once

#include <functional>
#include <memory>

#include "appshell/DialogControls.h"
#include "viewer/model/CColorSetup.h"

namespace qap {

enum ColorSetupDialogId : int {
    IDD_COLOR_SETUP = 8090,
    IDC_SCHEME_LIST = 3101,
    IDC_SCREEN_DEFAULT = 8092,
    IDC_PRINTER_DEFAULT = 8091,
    IDC_EDIT_SCHEME = 3103,
    IDC_COPY_SCHEME = 3215,
    IDC_NEW_SCHEME = 4905,
    IDC_DELETE_SCHEME = 3106,

    IDD_ITEM_COLOR = 8100,
    IDC_SCHEME_NAME = 3103,
    IDC_ITEM_LIST = 3101,
    IDC_PREVIEW_PLACE = 8101,
    IDC_PREVIEW = 1,
    IDC_CHOOSE_COLOR = 3302,
    IDC_LIGHTS = 8102,

    IDD_LIGHT_SETUP = 8110,
    IDC_LIGHT_FIRST = 8111, // 8111 to 8118: lights 0 to 7
    IDC_LIGHT_MODEL_0 = 8121,
    IDC_LIGHT_MODEL_1 = 8122
};

// The modes of the item dialog.
enum ItemColorMode : int {
    ITEM_COLOR_EDIT = 1,
    ITEM_COLOR_NEW = 2,
    ITEM_COLOR_COPY = 3
};

inline constexpr int kSchemeNameLimit = 60;
inline constexpr int kLightCount = 8;
inline constexpr const char* kEditCaption = "Edit Color Setup";
inline constexpr const char* kNewCaption = "New Color Setup";
inline constexpr const char* kCopyCaption = "Copy Color Setup";
inline constexpr const char* kUniqueNameMessage = "You must enter a unique name.";
inline constexpr const char* kDeleteQuestion = "Are you shure";
inline constexpr const char* kDeleteCaption = "Tavrix";

class CColorSetupLogic {
public:
    // Runs the item dialog in a mode on the configuration, starting with a
    // scheme name; answers its result and leaves the final name in `name`.
    using ItemDialog = std::function<int(int mode, CString& name)>;

    CColorSetupLogic(brontal::IDialogControls& controls, CColorConfig* config, ItemDialog itemDialog);

    // False when the dialog must end at once with 0 (no configuration).
    bool OnInitDialog();
    void OnEdit() { RunItemDialog(ITEM_COLOR_EDIT); }
    void OnCopy() { RunItemDialog(ITEM_COLOR_COPY); }
    void OnNew();
    void OnDelete();
    void OnSchemeSelected() { UpdateDeleteButton(); }
    void OnScreenDefaultChanged() { DefaultChanged(0, IDC_SCREEN_DEFAULT); }
    void OnPrinterDefaultChanged() { DefaultChanged(1, IDC_PRINTER_DEFAULT); }
    // The end code of OK: the modified flag.
    int OnOK() const { return m_bModified ? 1 : 0; }

    bool IsModified() const { return m_bModified; }

private:
    void FillLists();
    void UpdateDeleteButton();
    void SelectScheme(const CString& name);
    void RunItemDialog(int mode);
    void AfterItemDialog(const CString& name);
    void DefaultChanged(int index, int comboId);
    CString SelectedScheme() const;

    brontal::IDialogControls& m_controls;
    CColorConfig* m_pConfig;
    ItemDialog m_itemDialog;
    bool m_bModified = false;
};

class CItemColorLogic {
public:
    struct Services {
        // The colour dialog with the application's custom colours: true
        // when the user accepted `colour`.
        std::function<bool(COLORREF& colour)> chooseColor;
        // The light dialog on the two values: true when it ended with a
        // change (then the values are the new ones).
        std::function<bool(BYTE& lightModel, BYTE& lights)> editLights;
        // Shows a colour in the preview (repaint when `changed`).
        std::function<void(COLORREF colour, bool changed)> showPreview;
    };

    CItemColorLogic(brontal::IDialogControls& controls, int mode, const CString& name, CColorConfig* config,
                    Services services);

    // False when the dialog must end at once with 0 (no configuration,
    // mode 0, or a scheme name that the configuration lacks).
    bool OnInitDialog();
    void OnChooseColor();
    void OnItemSelected();
    void OnLights();
    // False: the dialog stays open (the name was refused). Otherwise the
    // dialog ends with `result`.
    bool OnOK(int& result);
    // Drops the working scheme; the dialog ends with 0.
    int OnCancel();

    // The scheme's name at the end (mode 2 and 3: the new one).
    const CString& GetName() const { return m_strName; }
    bool IsChanged() const { return m_bChanged; }
    const CColorSetup* GetWorkingScheme() const { return m_pWorking.get(); }
    COLORREF GetPreviewColor() const { return m_previewColor; }

private:
    int SelectedKey() const;
    void ShowColor(COLORREF colour);

    brontal::IDialogControls& m_controls;
    int m_nMode;
    CString m_strName;
    CColorConfig* m_pConfig;
    Services m_services;
    std::unique_ptr<CColorSetup> m_pWorking;
    bool m_bChanged = false;
    COLORREF m_previewColor = 0;
};

class CLightSetupLogic {
public:
    explicit CLightSetupLogic(brontal::IDialogControls& controls) : m_controls(controls) {}
    void OnInitDialog();
    // The end code: 1 when a value changed (then both are stored), else 0.
    int OnOK();

    BYTE m_nLightModel = 0;
    BYTE m_byLights = 0;

private:
    brontal::IDialogControls& m_controls;
    bool m_bChanged = false;
};

} // namespace qap
