// A text view in a frame of its own for the tests: a known client size, the frame as the main window.
#pragma once

#include "framework/TextView/TextView.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"

#include <string>
#include <vector>

class CTextViewHost {
public:
    // The view (made with new; it deletes itself with its window) gets a client area of cx by cy
    // before any scroll bar takes its room.
    CTextViewHost(CWinApp& app, int cx = 420, int cy = 210, CTextView* pView = nullptr);
    ~CTextViewHost();
    CTextViewHost(const CTextViewHost&) = delete;
    CTextViewHost& operator=(const CTextViewHost&) = delete;

    CTextView& View() { return *m_pView; }
    CFrameWnd& Frame() { return *m_pFrame; }
    // Resizes the view's window.
    void Resize(int cx, int cy);
    // The client point in the middle of the cell (column, row) at the current scroll position, moved by
    // a fraction of a cell (0..1) from the cell's top left.
    CPoint CellPoint(int nColumn, int nRow, double dx = 0.5, double dy = 0.5) const;
    // The texts of the display rows and of the lines.
    std::vector<std::string> Rows() const;
    std::vector<std::string> Lines() const;

private:
    CWinApp& m_app;
    CFrameWnd* m_pFrame = nullptr; // deletes itself with its window
    CTextView* m_pView = nullptr;  // likewise
    HWND m_hFrame = nullptr;
};
