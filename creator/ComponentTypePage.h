// CComponentTypePage: the wizard's first page, which suite program the component is for.
#pragma once

#include "creator/ComponentType.h"
#include "creator/ComponentWizardPage.h"
#include "platform/dialog/DialogControls.h"

#include <memory>
#include <vector>

class CComponentTypePage : public CComponentWizardPage {
public:
    explicit CComponentTypePage(const CString& strNewFile);

    // Loading fills the sorted type list once and selects its first entry; saving copies the selected
    // entry's record into m_type.
    void DoDataExchange(CDataExchange* pDX) override;
    // Takes the chosen type; without one (nothing installed) the page stays.
    BOOL OnWizardNext() override;

    // TRUE once a type was chosen; m_type is that type's record.
    BOOL HasType() const { return m_bHasType; }
    const CComponentType& GetType() const { return m_type; }

    CString m_strNewFile;
    CComponentType m_type;

protected:
    void FillTypeList();

    CComboBox m_typeList;
    BOOL m_bHasType = FALSE;
    std::vector<std::unique_ptr<CComponentType>> m_records; // the list entries' item data, owned
};
