// COleTemplateServer: the class factory that connects a document template to its class id, and the
// template's server registration.
#pragma once

#include "platform/ole/Guid.h"
#include "platform/ole/OleRegistry.h"
#include "platform/types/WinTypes.h"

class CDocTemplate;

class COleTemplateServer {
public:
    COleTemplateServer();
    ~COleTemplateServer();
    COleTemplateServer(const COleTemplateServer&) = delete;
    COleTemplateServer& operator=(const COleTemplateServer&) = delete;

    // Connects the template (not owned) under the class id. bMultiInstance: every object a container
    // asks for starts a program instance of its own.
    void ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance);
    // Registers the class under HKEY_CLASSES_ROOT with the template's strings: file type id as the
    // class name, file-new name as the short and file type name as the long type name. FALSE when the
    // template is not connected or lacks a file type id.
    BOOL UpdateRegistry(OLE_APPTYPE nAppType = OAT_INPLACE_SERVER, LPCSTR const* rglpszRegister = nullptr,
                        LPCSTR const* rglpszOverwrite = nullptr);

    // Offers every connected class factory of the process to OLE for this run, and connects to the
    // container that started the program with the embedding switch. TRUE when there was at least one.
    static BOOL RegisterAll();
    // The class id that a template is connected under; FALSE when it is connected to none.
    static BOOL FindClassID(const CDocTemplate* pDocTemplate, CLSID& rClsid);
    // The template connected under the class id, or null.
    static CDocTemplate* FindTemplate(REFCLSID clsid);
    // Whether RegisterAll has offered this one.
    BOOL IsRegistered() const { return m_bRegistered; }

    REFCLSID GetClassID() const { return m_clsid; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    BOOL IsMultiInstance() const { return m_bMultiInstance; }

private:
    CLSID m_clsid;
    CDocTemplate* m_pDocTemplate = nullptr; // not owned
    BOOL m_bMultiInstance = FALSE;
    BOOL m_bRegistered = FALSE;
};
