// The drawing-parameter record that a caller fills and hands (by pointer) to
// the drawing of geometry objects. The drawing itself comes with the display
// code; the kernel passes the record through unchanged (DrawControlNet).
#pragma once

class CDC3D;
class CColorSetup;
class CTriParams;

class CDrawParams {
public:
    // 1 wire-frame, 2, 3, 5 and 7 mesh, 4 mesh and wire-frame, 6 control
    // net; 0 draws nothing.
    int m_Mode = 0;
    // Colouring override of the mesh drawing (viewer).
    int m_ColorItem = 0;
    // 3 draws through the display context; 2 is the viewer's OpenGL output.
    int m_LineMode = 3;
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
