// The stored layout of the main frame's tool bars (profile section
// "Toolbars", entry "Layout"): the docking manager's description of its
// panes,
//
//   layout2|name=400;caption=File;state=...;dir=1;layer=0;row=0;pos=0;
//   prop=100000;bestw=...;besth=...;minw=...;minh=...;maxw=...;maxh=...;
//   floatx=...;floaty=...;floatw=...;floath=...|...|dock_size(1,0,0)=30|
//
// The docking manager trusts the text it is given: a field without "=" or
// an unknown key raises its assertion, a dock direction out of range
// another after every repaint, a huge layer or row spins its layout for
// ever, a missing pane is hidden. So a stored layout reaches it only when
// our own reading of the whole text finds it sound; otherwise the frame
// keeps its default layout and the damaged text stays in the profile's
// ".bak".
#pragma once

#include <set>
#include <string>
#include <vector>

class CProfile;

namespace brontal {

// The section of the profile that holds the tool-bar layout and options.
inline constexpr const char* kToolbarSection = "Toolbars";

class CToolbarState {
public:
    // The pane names of a stored layout, in order.
    static std::vector<std::string> PaneNames(const std::string& layout);
    // The names alone: no more than seven panes, each of them in the frame.
    static bool IsUsable(const std::string& layout, const std::set<std::string>& framePanes);

    // The whole layout: "layout2" first; then one piece per pane of the
    // frame, each exactly once, with every key of a pane exactly once and
    // each number in its range (below); then dock sizes, one per dock at
    // most; every piece ends with "|" and none is empty. The centre panes
    // (the document area) stay docked in the centre and shown; the other
    // panes dock at a side. Answers an empty text when the layout is sound,
    // else what is wrong.
    static std::string Fault(const std::string& layout, const std::set<std::string>& framePanes,
                             const std::set<std::string>& centrePanes);

    // The stored layout that the frame may load: empty when none is stored
    // or when the stored one is damaged. A damaged one is removed from the
    // profile, the profile file as it was kept as its ".bak".
    static std::string StoredLayout(CProfile& profile, const std::set<std::string>& framePanes,
                                    const std::set<std::string>& centrePanes);

    // The ranges of the numbers.
    static constexpr long kMaxDockLayer = 100;
    static constexpr long kMaxDockRow = 100;
    static constexpr long kMaxPixels = 32767;         // a position or size in pixels
    static constexpr long kMaxProportion = 1000000;   // the docking manager's default is 100000
    static constexpr unsigned kStateFlags = 0x5DE3FFFFu; // the pane state bits the manager defines
};

} // namespace brontal
