// A main window for tests that need "the main window's active document": a frame with one view of the
// document as its active view, set as the application's main window.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"

class CTestMainFrame {
public:
    // The document must outlive this object; it is kept from closing itself when its view goes.
    CTestMainFrame(CWinApp& app, CDocument& doc, const CRect& rect = CRect(100, 80, 700, 480));
    // Destroys the frame (its owned windows first) and then clears the application's main window.
    ~CTestMainFrame();
    CTestMainFrame(const CTestMainFrame&) = delete;
    CTestMainFrame& operator=(const CTestMainFrame&) = delete;

    CFrameWnd* Frame() const { return m_pFrame; }
    CView* View() { return &m_view; }

private:
    class CPlainView : public CView {
    public:
        void OnDraw(CDC*) override {}

    protected:
        void PostNcDestroy() override {}
    };

    CWinApp& m_app;
    CPlainView m_view;
    CFrameWnd* m_pFrame = nullptr; // deletes itself with its window
    HWND m_hFrame = nullptr;
};
