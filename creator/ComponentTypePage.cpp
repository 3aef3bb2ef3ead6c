// CComponentTypePage: the wizard's first page, which suite program the component is for.
#include "creator/ComponentTypePage.h"

#include "creator/res/CreatorResources.h"
#include "platform/dialog/Dialog.h"
#include "platform/user/MessageBox.h"

// Offers the installed component types in a combo box and keeps a copy of the chosen one in
// m_type. Data exchange fills the list on loading and reads the selection back on saving;
// OnWizardNext runs that save and holds the page until m_bHasType is set. The list's item data are
// plain pointers into records that m_records owns.
CComponentTypePage::CComponentTypePage(const CString& strNewFile)
    : CComponentWizardPage(IDD_ORV_TYPE_PAGE, IDB_ORV_TYPE_PAGE, AfxGetCreatorResources()),
      m_strNewFile(strNewFile) {}

void CComponentTypePage::FillTypeList() {
    for (const CComponentType& type : CComponentType::LoadInstalled()) {
        const int nIndex = m_typeList.AddString(type.m_strTypeName);
        if (nIndex < 0)
            continue;
        // Each record gets its own heap block, so the address held by the list stays valid when
        // m_records grows.
        auto pRecord = std::make_unique<CComponentType>(type);
        if (m_typeList.SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pRecord.get())) == CB_ERR) {
            m_typeList.DeleteString(static_cast<UINT>(nIndex));
            continue;
        }
        m_records.push_back(std::move(pRecord));
    }
    // With an empty list nothing gets selected, so the later save finds CB_ERR and m_bHasType
    // stays FALSE.
    m_typeList.SetCurSel(0);
}

void CComponentTypePage::DoDataExchange(CDataExchange* pDX) {
    CComponentWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORV_TYPE_LIST, m_typeList);
    if (!pDX->m_bSaveAndValidate) {
        if (m_typeList.GetCount() == 0)
            FillTypeList();
        return;
    }
    const int nSelected = m_typeList.GetCurSel();
    if (nSelected == CB_ERR)
        return;
    const auto* pRecord = reinterpret_cast<const CComponentType*>(m_typeList.GetItemData(nSelected));
    // GetItemData reports failure as CB_ERR, which is not null and would otherwise be followed as
    // a pointer.
    if (pRecord && reinterpret_cast<DWORD_PTR>(pRecord) != static_cast<DWORD_PTR>(CB_ERR)) {
        m_type = *pRecord;
        m_bHasType = TRUE;
    }
}

BOOL CComponentTypePage::OnWizardNext() {
    if (!UpdateData(TRUE))
        return FALSE;
    if (!m_bHasType) {
        AfxMessageBox(IDS_ORV_NO_TYPES, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return CComponentWizardPage::OnWizardNext();
}
