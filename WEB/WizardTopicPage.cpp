// CWizardTopicPage: the Web Wizard's list of topics.
#include "WEB/WizardTopicPage.h"

#include "WEB/WizardUrlPage.h"
#include "WEB/res/WebResources.h"
#include "platform/dialog/Dialog.h"

#include <iterator>

namespace {

// Offers a fixed table of topics in a combo box and passes the chosen topic's address to the
// wizard's URL page. The constructor copies the table to m_topics and OnInitDialog adds the
// captions in the same order, so a combo index is also a topic index, provided the box does not
// sort.
const CWizardTopicPage::TOPIC g_topics[] = {
    {"Search the web", "http://www.google.com/"},
    {"A directory of the web", "http://curlie.org/"},
    {"Ask the web a question", "http://duckduckgo.com/html/"},
    {"Music to buy", "http://bandcamp.com/"},
    {"Films and their makers", "http://www.imdb.com/"},
    {"Paramount Pictures", "http://www.paramount.com/"},
    {"Universal Pictures", "http://www.universalpictures.com/"},
    {"Warner Bros.", "http://www.warnerbros.com/"},
    {"Brelmont's home page", "http://www.brelmont.com/"},
};

} // namespace

BEGIN_MESSAGE_MAP(CWizardTopicPage, CWizardPage)
ON_CBN_SELENDOK(IDC_WIZARD_TOPIC, OnTopicChanged)
END_MESSAGE_MAP()

CWizardTopicPage::CWizardTopicPage()
    : CWizardPage(IDB_WEB_WIZARD, RGB(0, 128, 128), IDD_WIZARD_TOPIC), m_topics(),
      m_nTopics(static_cast<int>(std::size(g_topics))) {
    for (int i = 0; i < m_nTopics; ++i)
        m_topics[i] = g_topics[i];
}

const CWizardTopicPage::TOPIC* CWizardTopicPage::GetTopics(int* pnCount) {
    *pnCount = static_cast<int>(std::size(g_topics));
    return g_topics;
}

BOOL CWizardTopicPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    // Attached only once, as the combo object may already hold its window.
    if (!m_combo.m_hWnd && GetDlgItem(IDC_WIZARD_TOPIC))
        m_combo.Attach(GetDlgItem(IDC_WIZARD_TOPIC)->m_hWnd);
    m_combo.ResetContent();
    for (int i = 0; i < m_nTopics; ++i)
        m_combo.AddString(m_topics[i].pszCaption);
    // SetCurSel sends no notification, so the URL page is cleared here and gets the first topic's
    // address from OnSetActive.
    m_combo.SetCurSel(0);
    if (CWizardUrlPage* pUrlPage = CWizardUrlPage::GetWizardUrlPage())
        pUrlPage->SetURL(nullptr);
    return TRUE;
}

BOOL CWizardTopicPage::OnSetActive() {
    const BOOL bActive = CWizardPage::OnSetActive();
    OnTopicChanged();
    return bActive;
}

void CWizardTopicPage::OnTopicChanged() {
    const int nTopic = m_combo.m_hWnd ? m_combo.GetCurSel() : -1;
    // GetCurSel gives -1 when nothing is selected; the URL page then keeps what it has.
    if (nTopic < 0 || nTopic >= MAXTOPICS || nTopic >= m_nTopics)
        return;
    if (CWizardUrlPage* pUrlPage = CWizardUrlPage::GetWizardUrlPage())
        pUrlPage->SetURL(m_topics[nTopic].pszURL);
}
