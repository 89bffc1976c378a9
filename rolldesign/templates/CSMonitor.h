// Monitor template: the whole groove of one roll position, both contours of
// its section made symmetric, with centre lines, breakpoint marks and
// optional dimensions, for the preview of the groove editor and the
// finished-product dialogs. It never belongs to a construction set.
//
// It answers the runtime class of CSchablone, so an archived monitor
// template comes back as a plain CSchablone of its kind (10 to 12).
#pragma once

#include "CSchablone.h"

class CWalzposition;

// Modes of the monitor: mode 1 shows the section's own contours; any other
// mode selects the contour variant by its bits 0x40 and 0x80.
inline constexpr int MONITOR_MODE_PLAIN = 1;
inline constexpr int MONITOR_MODE_BITS = 0xC0;
inline constexpr int MONITOR_MODE_GREY = 0x40;

class CSMonitor : public CSchablone {
public:
    // Kind 11, no parts.
    CSMonitor();
    // Builds the template of the position (see the file comment). A
    // position that lacks one of the two contours gives a template without
    // parts.
    CSMonitor(CWalzposition& position, int mode, int turned, int withDimensions);

    // Rebuilds the dimensions (and, for kind 12, the corner construction
    // lines at parts 4 to 7). Parts 0 and 1 must exist: the invalid-argument
    // exception otherwise.
    void BuildDimensions() override;

    // The contour selectors of a mode: first and second contour.
    static int FirstSelector(int mode);
    static int SecondSelector(int mode);
    // The colour bits of the style words.
    static WORD ColourBits(int mode, int turned);
};
