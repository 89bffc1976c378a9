// The one list of resource numbers that the design program asks its language
// pack for: strings, dialog layouts, menus and accelerator tables. Code that
// asks for a new number adds it here, so that the pack's coverage test sees it.
// The texts of commands are not listed: each program's command table names
// them (CommandTable.h), and its test checks them against the pack.
#pragma once

#include "platform/Types.h"

#include <span>

namespace brontal {

// Page: a page of a property sheet, an XRC wxPanel named IDD_<number>.
enum class EResourceKind { String, Dialog, Menu, Accelerators, Page };

struct SResourceRequest {
    EResourceKind kind;
    UINT id;
    const char* what;   // who asks, for the test's failure message
};

class CResourceRegistry {
public:
    // Asked for by the parts that both programs compile in.
    static std::span<const SResourceRequest> Common();
    // Asked for by the design program only; defined by the design program
    // (designapp/DesignResources.cpp), where its names are.
    static std::span<const SResourceRequest> DesignProgram();
    // Asked for by the design program's dialogs and property sheets;
    // defined beside them (designapp/dialogs/DialogResources.cpp).
    static std::span<const SResourceRequest> DesignDialogs();
    // Asked for by the viewer only; defined by the viewer
    // (viewer/app/QapResources.cpp).
    static std::span<const SResourceRequest> Viewer();
};

// The names under which packs hold their XRC objects.
const char* XrcPrefix(EResourceKind kind);   // "IDD_", "IDR_", "IDA_"
// The XRC class of a kind's objects ("wxDialog", "wxPanel", ...).
const char* XrcClass(EResourceKind kind);

} // namespace brontal
