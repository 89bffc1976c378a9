// Pictures that the program draws itself: tool-bar glyphs, the splash
// picture, the about-box picture, the light bulb of the tip dialog and the
// program icon. Bitmaps are asked for by their resource number.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace brontal {

// The pictures of tool-bar buttons. A command names its glyph in its
// program's command table (CommandTable.h); a new picture adds its name here
// and its row to the glyph table in CArtwork.cpp.
enum class EGlyph : unsigned char {
    None, // off the tool bars
    // framework commands
    New, Open, Save, Copy, PrintPreview, Print, About, ContextHelp,
    NewWindow, CloseWindow, TileHorizontally, TileVertically, Cascade, ArrangeIcons,
    // design commands
    FinishedProduct, StartingMaterial, ProcessControl, PositionSequence, GrooveEditor, Generate,
    SurfaceCheck, LimitReduction, RollSegments, FirstContact,
    // view modes
    ProductLength, PassRows, Products3D, RollSegments3D, MassChart, Templates, Tables, ImportedGeometry,
    // view interactions
    Drag, Perspective, ZoomBox, ZoomBack, CentreOnPoint, Fit,
    // viewer: display modes and projections
    Wireframe, Shaded, MeshWireframe, ShadedWireframe, Stereo, CentralProjection, StereoSheet,
    // viewer: interactions
    Dynamic, StereoAdjust,
    // viewer: geometry and selection
    Import, Translate, Scale, Mirror, Rotate, FlipNormals, ResetTrimLoops, ColourSelection,
    SelectAll, ClearSelection, PickNext, PickPrevious, AddPicked, RemovePicked, Delete, Statistics,
    GridSnap, Settings,
};

class CArtwork {
public:
    enum : unsigned {
        IDB_ABOUT = 11000,    // about box and address page
        IDB_SPLASH = 11002,   // splash window
        IDB_LIGHTBULB = 11003 // tip of the day
    };

    // The bitmap with that number; an invalid bitmap for an unknown number.
    static wxBitmap GetBitmap(unsigned id);
    // The viewer's splash picture (its own bitmap 11002).
    static wxBitmap ViewerSplash();

    // A tool-bar glyph at the given image size; a neutral square for
    // EGlyph::None and a glyph that has no picture.
    static wxBitmap ToolGlyph(EGlyph glyph, const wxSize& size);
    // The same glyph in shades of grey (the viewer's monochrome buttons).
    static wxBitmap ToolGlyphMono(EGlyph glyph, const wxSize& size);
    // Whether the glyph has a picture of its own.
    static bool HasGlyph(EGlyph glyph);

    static wxIconBundle ProgramIcons();
    // The 16-pixel program icon (document tabs).
    static wxIcon SmallProgramIcon();
};

} // namespace brontal
