// COleTemplateServer: template class factories and their registration.
#include "platform/ole/OleTemplateServer.h"

#include "platform/docview/DocTemplate.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/EmbedServer_p.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The connected factories of the process, for RegisterAll. Never destroyed: the application object
// that owns a server outlives every other static.
struct CFactoryList {
    // Held around each use of m_servers. It is not recursive, so a holder must not call another
    // method that locks it.
    std::mutex m_mutex;
    std::vector<COleTemplateServer*> m_servers;
};

CFactoryList& Factories() {
    // C++ runs this initialiser once, even when several threads make the first call together.
    static CFactoryList* pList = new CFactoryList;
    return *pList;
}

} // namespace

COleTemplateServer::COleTemplateServer() : m_clsid(CLSID_NULL) {}

COleTemplateServer::~COleTemplateServer() {
    CFactoryList& list = Factories();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    // For a factory that was never connected nothing matches, and the list stays as it is.
    list.m_servers.erase(std::remove(list.m_servers.begin(), list.m_servers.end(), this),
                         list.m_servers.end());
}

void COleTemplateServer::ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance) {
    m_clsid = clsid;
    m_pDocTemplate = pDocTemplate;
    m_bMultiInstance = bMultiInstance;
    CFactoryList& list = Factories();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    // Connecting again replaces the class id and template but adds no second entry for the same
    // factory.
    if (std::find(list.m_servers.begin(), list.m_servers.end(), this) == list.m_servers.end())
        list.m_servers.push_back(this);
}

BOOL COleTemplateServer::UpdateRegistry(OLE_APPTYPE nAppType, LPCSTR const* rglpszRegister,
                                        LPCSTR const* rglpszOverwrite) {
    if (!m_pDocTemplate) {
        TRACE("server registration: no template connected\n");
        return FALSE;
    }
    CString strClassName, strShortName, strLongName;
    // The file type id becomes the registered class name, so registration cannot go on without it.
    // The other two strings are optional: a long name left empty falls back to this id, and a
    // short name is passed on as it is.
    if (!m_pDocTemplate->GetDocString(strClassName, CDocTemplate::regFileTypeId) || strClassName.IsEmpty()) {
        TRACE("server registration: the template has no file type id\n");
        return FALSE;
    }
    m_pDocTemplate->GetDocString(strShortName, CDocTemplate::fileNewName);
    m_pDocTemplate->GetDocString(strLongName, CDocTemplate::regFileTypeName);
    if (strLongName.IsEmpty())
        strLongName = strClassName;
    return AfxOleRegisterServerClass(m_clsid, strClassName, strShortName, strLongName, nAppType,
                                     rglpszRegister, rglpszOverwrite);
}

BOOL COleTemplateServer::RegisterAll() {
    BOOL bAny = FALSE;
    {
        CFactoryList& list = Factories();
        std::lock_guard<std::mutex> lock(list.m_mutex);
        for (COleTemplateServer* pServer : list.m_servers)
            pServer->m_bRegistered = TRUE;
        bAny = !list.m_servers.empty();
    }
    // The lock's block has ended by now, so a lookup such as FindTemplate made while connecting
    // does not block on the mutex.
    if (bAny)
        CEmbedServer::Connect();
    return bAny;
}

CDocTemplate* COleTemplateServer::FindTemplate(REFCLSID clsid) {
    CFactoryList& list = Factories();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    // Factories are searched in the order they were connected, so the first of two with the same
    // class id wins.
    for (COleTemplateServer* pServer : list.m_servers)
        if (IsEqualCLSID(pServer->m_clsid, clsid))
            return pServer->m_pDocTemplate;
    return nullptr;
}

BOOL COleTemplateServer::FindClassID(const CDocTemplate* pDocTemplate, CLSID& rClsid) {
    CFactoryList& list = Factories();
    std::lock_guard<std::mutex> lock(list.m_mutex);
    for (COleTemplateServer* pServer : list.m_servers) {
        // The null check keeps a null argument from matching a factory whose template is null.
        // rClsid is written only on a match.
        if (pDocTemplate && pServer->m_pDocTemplate == pDocTemplate) {
            rClsid = pServer->m_clsid;
            return TRUE;
        }
    }
    return FALSE;
}
