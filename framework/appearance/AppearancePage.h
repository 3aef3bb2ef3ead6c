// CAppearancePage: the property page on which the user picks a font face, a size and a colour for each
// of a derived page's display items, with the derived page's preview; and the items it keeps.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "framework/appearance/ColourButton.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"

#include <memory>
#include <vector>

class CDC;

// Template and control ids of the page.
#define IDD_APPEARANCE 22000
#define IDC_APPEARANCE_ITEM 22001
#define IDC_APPEARANCE_FONT 22002
#define IDC_APPEARANCE_FIRST_COLOUR 22003
#define IDC_APPEARANCE_COLOUR 22004
#define IDC_APPEARANCE_SPIN 22005
#define IDC_APPEARANCE_SIZE 22006
#define IDC_APPEARANCE_SIZE_EDIT 22007

// One display item. A size text that begins with "0" marks an item that has a colour only.
struct CAppearanceItem {
    CString strName;
    CString strFace;
    CString strSize;
    COLORREF crColour = 0;
    std::vector<RECT> rects; // where the item shows in the preview, in page client coordinates
};

class CAppearancePage : public CPropSheetPage {
public:
    // The fonts offered are the faces that have one of the font types (raster 1, device 2, TrueType 4),
    // share a pitch bit with the pitch mask and have the character set. Reads the 16 custom colours of
    // the colour dialog from the program's profile.
    CAppearancePage(DWORD dwFontTypes, BYTE nPitchMask, BYTE nCharSet);
    // Writes the custom colours back, changed or not.
    ~CAppearancePage() override;

    // Items, in the order the Item box lists them; each returns the new item's index.
    int AddFontItem(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize, COLORREF crColour, int nRects, ...);
    int AddColourItem(LPCTSTR lpszName, COLORREF crColour, int nRects, ...);
    // nRects must be the item's count of rectangles; each rectangle is four ints: left, top, right, bottom.
    void SetItemRects(int nItem, int nRects, ...);
    void SetItemRectsByName(LPCTSTR lpszName, int nRects, ...);
    // The item of that name must exist.
    void SetItemFont(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize);
    void SetItemFontAndColour(LPCTSTR lpszName, LPCTSTR lpszFace, int nSize, COLORREF crColour);
    // Name, face, size (the size text read as a decimal number: 0 when it is none) and colour.
    void GetItem(int nItem, CString& strName, CString& strFace, int& nSize, COLORREF& crColour) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The item's record, for the derived page and tests.
    const CAppearanceItem& GetItemRecord(int nItem) const { return *m_items.at(static_cast<size_t>(nItem)); }
    int GetCurrentItem() const { return m_nCurrentItem; }
    const COLORREF* GetCustomColours() const { return m_crCustom; }

    // Hooks for the derived page; all do nothing here.
    virtual void ApplyAppearance();
    virtual void DrawPreview(CDC* pDC);
    virtual void OnFontSizeChanged(int nItem);
    virtual void OnFontChanged(int nItem);
    virtual void OnColourChanged(int nItem);

    BOOL OnInitDialog() override;
    void OnApply() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The page's own template table (template 22000).
    static HINSTANCE GetResourceHandle();

protected:
    afx_msg void OnColour();
    afx_msg void OnPaint();
    afx_msg void OnSelChangeItem();
    afx_msg void OnSelChangeFont();
    afx_msg void OnSelChangeSize();
    afx_msg void OnEditChangeSize();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    // Lists the faces that pass the masks in the Font box.
    void EnumerateFonts();
    void FreeItems();

    std::vector<std::unique_ptr<CAppearanceItem>> m_items;
    int m_nCurrentItem = -1;
    BOOL m_bFontsListed = FALSE;
    BYTE m_nPitchMask;
    BYTE m_nCharSet;
    DWORD m_dwFontTypes;
    COLORREF m_crCustom[16] = {};
    CColourButton m_firstColourButton; // hidden and disabled in the template: never shown
    CColourButton m_colourButton;

private:
    static int OnFontFamily(const LOGFONT* lpelf, const TEXTMETRIC* lpntm, DWORD dwFontType, LPARAM lParam);
    CAppearanceItem* FindItem(LPCTSTR lpszName);
    // The item that the Item box has selected, or null.
    CAppearanceItem* CurrentItem();
    void Changed(void (CAppearancePage::*pfnHook)(int));

    DECLARE_MESSAGE_MAP()
};
