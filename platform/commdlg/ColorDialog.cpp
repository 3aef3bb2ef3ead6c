// The colour dialog over Qt's colour dialog, whose 16 custom colours stand for the caller's.
#include "platform/commdlg/ColorDialog.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/WinDialog.h"
#include "platform/gdi/GdiData.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>

#include <algorithm>

namespace {

// Runs the colour dialog in one of three ways, tried in this order: answered from the active
// recorder's script, cancelled at once in an unattended run or without a QApplication, or shown
// through Qt. CColorDialog fills a CHOOSECOLOR and hands it to ChooseColor, which writes the
// chosen colour and the custom colours back through that structure. Qt keeps its custom colours in
// one application-wide table, so they are copied in before the dialog is built and copied out once
// it closes.
const char kTitle[] = "Color";

} // namespace

COLORREF CColorDialog::c_CustColors[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

BOOL ChooseColor(LPCHOOSECOLOR lpcc) {
    if (!AfxAssertUIThread("ChooseColor"))
        return FALSE;
    if (!lpcc || !lpcc->lpCustColors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The mask drops the top byte of the COLORREF, so 0x020000FF starts the dialog as 0x000000FF,
    // pure red. Without CC_RGBINIT the incoming rgbResult is ignored and black is used.
    const COLORREF crStart = (lpcc->Flags & CC_RGBINIT) ? lpcc->rgbResult & 0x00FFFFFFu : RGB(0, 0, 0);
    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended)
        AppendMessageBoxLog("ChooseColor", kTitle);
    CommonDialogAnswer answer;
    if (CCommonDialogRecorder::NextAnswer(answer)) {
        CommonDialogRecord record;
        record.nKind = CommonDialogRecord::kColour;
        record.hWndOwner = lpcc->hwndOwner;
        record.strTitle = kTitle;
        record.dwFlags = lpcc->Flags;
        record.crColour = crStart;
        // Must come before the scripted colours are copied in below, or the record would show the
        // answer instead of the colours the dialog opened with.
        std::copy(lpcc->lpCustColors, lpcc->lpCustColors + 16, record.crCustom);
        record.nAnswer = answer.nAnswer;
        CCommonDialogRecorder::Record(record);
        if (answer.bCustom)
            std::copy(answer.crCustom, answer.crCustom + 16, lpcc->lpCustColors);
        if (answer.nAnswer != IDOK)
            return FALSE;
        lpcc->rgbResult = answer.crColour & 0x00FFFFFFu;
        return TRUE;
    }
    if (bUnattended || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;

    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ColorFromColorRef(lpcc->lpCustColors[i] & 0x00FFFFFFu));
    QColorDialog dialog(ColorFromColorRef(crStart), WidgetFromHwnd(lpcc->hwndOwner));
    dialog.setWindowTitle(QString::fromLatin1(kTitle));
    QPointer<QColorDialog> pGuard(&dialog);
    const bool bAccepted = dialog.exec() == QDialog::Accepted;
    // Copied back before the result is examined, so colours defined before a Cancel are kept.
    // rgbResult, in contrast, changes only on acceptance.
    for (int i = 0; i < 16; ++i)
        lpcc->lpCustColors[i] = ColorRefFromRgb(QColorDialog::customColor(i).rgb());
    if (!pGuard || !bAccepted)
        return FALSE;
    lpcc->rgbResult = ColorRefFromRgb(dialog.selectedColor().rgb());
    return TRUE;
}

IMPLEMENT_DYNAMIC(CColorDialog, CWnd)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
    m_cc = CHOOSECOLOR{};
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = clrInit;
    m_cc.lpCustColors = c_CustColors;
    m_cc.Flags = dwFlags | CC_RGBINIT;
}

// The owner is worked out again on each call. After a cancelled run GetColor still returns the
// colour the dialog started from, since ChooseColor leaves rgbResult alone.
INT_PTR CColorDialog::DoModal() {
    CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_cc.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
