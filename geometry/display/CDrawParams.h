// The drawing-parameter record that a caller fills and hands to the drawing
// of geometry objects (CGeo::Draw). A new record holds the defaults below;
// the design program sets the mode and the target and reads nothing else.
#pragma once

class CDC3D;
class CColorSetup;
class CTriParams;

// What CGeo::Draw does with an object (m_Mode).
enum DrawMode {
    DRAW_NOTHING = 0,
    DRAW_WIREFRAME = 1,         // the display cache
    DRAW_MESH = 2,              // the mesh, its vertices evaluated
    DRAW_MESH_NORMALS = 3,      // the mesh, vertices and corner normals evaluated
    DRAW_MESH_WIREFRAME = 4,    // DRAW_MESH and the display cache
    DRAW_MESH_NORMALS_ALT = 5,  // as DRAW_MESH_NORMALS, in the viewer's second style
    DRAW_CONTROL_NET = 6,       // the control net of a Bezier or NURBS surface
    DRAW_MESH_AS_STORED = 7     // the mesh without evaluating anything
};

// Where the drawing goes (m_LineMode).
enum DrawTarget {
    DRAW_TARGET_OPENGL = 2, // the viewer's OpenGL output
    DRAW_TARGET_DC = 3      // the display context m_pTarget
};

class CDrawParams {
public:
    // A DrawMode.
    int m_Mode = DRAW_NOTHING;
    // Colouring override of the mesh drawing (viewer).
    int m_ColorItem = 0;
    // A DrawTarget.
    int m_LineMode = DRAW_TARGET_DC;
    int m_Reserved1 = 0;
    int m_Reserved2 = 1;
    // Handed to Triangulate in the mesh modes; not owned.
    CTriParams* m_pTriParams = nullptr;
    // The viewer's colour scheme (null: built-in screen colours); not owned.
    CColorSetup* m_pColors = nullptr;
    // The display context drawn into; not owned.
    CDC3D* m_pTarget = nullptr;
    int m_Reserved3 = 0;
    double m_Reserved4[3] = {0.0, 0.0, 0.0};
    int m_Reserved5 = 1;
    int m_Reserved6 = 1;
    int m_Reserved7 = 0;
    int m_Reserved8 = 0;
};
