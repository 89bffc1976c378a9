// The view's mouse interactions: a small family with a nine-slot interface
// (the slots' order is the order of the virtual functions below). Each
// reports its results to its view as the record of message 0x401; the view
// ends an interaction after the slot that asked for it has returned.
//
//   CDynamic   16101  turns, pans and zooms the view by mouse and arrow keys
//   CQapProp   15048  changes the stereo parameters the same way
//   CHCursor   given  a cross-hair; reports moves (512) and clicks (513, 516)
//   CZoomBox   16103  two corners of a new window
//
// The crosses are drawn in OpenGL over the picture (DrawOverlay), since
// drawing with XOR does nothing on this platform.
#pragma once

#include "appshell/KeyFlags.h"

#include "platform/Types.h"

namespace qap {

class CCADView;

// The commands of the interactions.
enum : UINT {
    ID_DYNAMIC_COMMAND = 16101,
    ID_STEREO_ADJUST_COMMAND = 15048,
    ID_ZOOM_BOX_COMMAND = 16103,
    ID_CENTRE_COMMAND = 16108,
};
// A cursor id meaning "no cursor" (the cross-hair hides the pointer).
inline constexpr int kBlankCursor = -1;

// Mouse messages of the result record.
enum : UINT {
    MSG_MOUSE_MOVE = 512,
    MSG_LBUTTON_DOWN = 513,
    MSG_RBUTTON_DOWN = 516,
    WM_INTERACTION_RESULT = 0x401,
};

// The key flags of mouse events are the shell's (MK_*); the virtual keys
// the interactions read:
using brontal::MK_CONTROL;
using brontal::MK_LBUTTON;
using brontal::MK_SHIFT;
enum : int {
    KEY_CTRL_C = 3,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_ESCAPE = 0x1B,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_F2 = 0x71,
    KEY_F6 = 0x75,
};

// The result record sent with message 0x401.
struct SInteractionResult {
    UINT command = 0;
    UINT message = 0;
    UINT flags = 0;
    int x1 = 0, y1 = 0;
    int x2 = 0, y2 = 0;
    int zero = 0;
};

// The cursors of the interactions (drawn by ViewCursors).
enum : int {
    CURSOR_DYNAMIC_GROUP = 7920,
    CURSOR_DYNAMIC_PAN = 7923,
    CURSOR_DYNAMIC = 7924,
    CURSOR_DYNAMIC_ZOOM = 7925,
    CURSOR_DYNAMIC_DOWN = 7926,
    CURSOR_DYNAMIC_PAN_DOWN = 7927,
    CURSOR_DYNAMIC_ZOOM_DOWN = 7928,
    CURSOR_PROP_GROUP = 2730,
    CURSOR_PROP_DOWN_CTRL = 2731,
    CURSOR_PROP_DOWN_SHIFT = 2732,
    CURSOR_PROP_DOWN = 2733,
    CURSOR_PROP_CTRL = 2734,
    CURSOR_PROP_SHIFT = 2735,
    CURSOR_PROP = 2736,
    CURSOR_PICK = 2718,
};

class CStrg {
public:
    CStrg(CCADView& view, UINT command);
    virtual ~CStrg();                                   // slot 0: releases the mouse
    virtual void ShowCursor(bool show);                 // slot 1
    virtual bool IsIdle() const { return m_nBusy == 0; } // slot 2
    virtual void OnLButtonDown(UINT flags, int x, int y); // slot 3
    virtual void OnLButtonUp(UINT flags, int x, int y);   // slot 4
    virtual void OnRButtonDown(UINT flags, int x, int y); // slot 5
    virtual void OnMouseMove(UINT flags, int x, int y);   // slot 6
    virtual void OnKeyDown(int key, int repeat, UINT flags); // slot 7
    virtual void OnKeyUp(int key, int repeat, UINT flags);   // slot 8

    // What the interaction draws over the picture, in pixels (y from the top).
    virtual void DrawOverlay() {}

    UINT GetCommand() const { return m_nCommand; }
    int GetCursor() const { return m_nCursor; }

protected:
    void SetCursor(int id);
    void Report(UINT message, UINT flags, int x1, int y1, int x2 = 0, int y2 = 0);

    UINT m_nCommand;
    int m_nBusy = 0;
    int m_nCursor = 0;
    CCADView& m_view;
    bool m_bButtonDown = false;
};

// Turning, panning and zooming (16101).
class CDynamic : public CStrg {
public:
    static constexpr double kDefaultIncrement = 5.0;
    static constexpr int kPixelsPerStep = 5;
    static constexpr double kKeyPanFraction = 0.1;

    explicit CDynamic(CCADView& view);
    ~CDynamic() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(int key, int repeat, UINT flags) override;
    void OnKeyUp(int key, int repeat, UINT flags) override;

    double GetIncrement() const { return m_dIncrement; }

private:
    void UpdateCursor(UINT flags);
    double m_dIncrement;
    int m_lastX = 0, m_lastY = 0;
    bool m_bFirstMove = true;
    bool m_bRecentre = true;
};

// The stereo parameters (15048).
class CQapProp : public CStrg {
public:
    static constexpr int kKeyStep = 3; // pixels per arrow key

    explicit CQapProp(CCADView& view);
    ~CQapProp() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(int key, int repeat, UINT flags) override;
    void OnKeyUp(int key, int repeat, UINT flags) override;

    // Moves the parameter that the keys choose by (dx, dy) pixels.
    void Adjust(UINT flags, int dx, int dy);

private:
    void UpdateCursor(UINT flags);
    int m_lastX = 0, m_lastY = 0;
    bool m_bFirstMove = true;
};

// A cross-hair that reports moves and clicks.
class CHCursor : public CStrg {
public:
    CHCursor(CCADView& view, UINT command);
    void ShowCursor(bool show) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void DrawOverlay() override;

    bool HasCross() const { return m_bCross; }

protected:
    void DrawCross(int x, int y) const;
    int m_x = 0, m_y = 0;
    bool m_bCross = false;
};

// The two corners of a zoom window.
class CZoomBox : public CHCursor {
public:
    explicit CZoomBox(CCADView& view);
    void OnLButtonDown(UINT flags, int x, int y) override;
    void DrawOverlay() override;

    bool HasFirstCorner() const { return m_bFirst; }

private:
    int m_x1 = 0, m_y1 = 0;
    bool m_bFirst = false;
};

} // namespace qap
