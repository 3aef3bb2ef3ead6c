// CWizardTopicPage: the Web Wizard's list of topics; the topic chosen gives the URL page its URL.
#pragma once

#include "framework/PropSht/WizardPage.h"

class CWizardTopicPage : public CWizardPage {
public:
    enum { MAXTOPICS = 32 };

    struct TOPIC {
        const char* pszCaption;
        const char* pszURL;
    };

    CWizardTopicPage();

    // The combo box lists the topics, the first selected; the URL page's URL is cleared.
    BOOL OnInitDialog() override;
    // The URL page takes the URL of the topic selected.
    BOOL OnSetActive() override;

    // The built-in topics, in their order.
    static const TOPIC* GetTopics(int* pnCount);

    CComboBox m_combo;
    TOPIC m_topics[MAXTOPICS];
    int m_nTopics;

protected:
    afx_msg void OnTopicChanged();

    DECLARE_MESSAGE_MAP()
};
