// CCreateContext: what a frame needs to know to create its view and connect it to a document.
#pragma once

#include "platform/classlib/Object.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;  // the view to create, null for none
    CDocument* m_pCurrentDoc = nullptr;        // not owned
    CDocTemplate* m_pNewDocTemplate = nullptr; // not owned
    CView* m_pLastView = nullptr;              // not owned
    CFrameWnd* m_pCurrentFrame = nullptr;      // not owned
};
