// CCmdTarget and the message maps: tables from messages and command ids to member handlers.
#pragma once

#include "platform/classlib/Object.h"
#include "platform/user/CmdUI.h"
#include "platform/user/WinUser.h"

#include <type_traits>

// Ties window messages, commands and notifications to member functions through static tables built
// by macros. BEGIN_MESSAGE_MAP and END_MESSAGE_MAP wrap the entries of one class and link its
// table to the base class's, so a lookup starts at the object's own class and moves towards
// CCmdTarget. Each entry holds a thunk made for its handler, which unpacks a CMsgCall, casts the
// target and reports whether the message counts as handled. OnCmdMsg fills such a call for routed
// messages, and FindMessageEntry hands out the entries for window messages.
class CCmdTarget;

#define afx_msg

// Command codes that OnCmdMsg receives besides control notification codes.
#define CN_COMMAND 0
// Stored in an entry as 0xFFFFFFFF. Control codes are cut to 16 bits, so none can equal it, and
// updates can share WM_COMMAND with commands.
#define CN_UPDATE_COMMAND_UI (-1)

// Filled by OnCmdMsg when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
    // The object whose own map chain holds the matching entry.
    CCmdTarget* pTarget;
};

// What OnCmdMsg carries for WM_NOTIFY (its nCode is MAKELONG(notification code, WM_NOTIFY)).
struct AFX_NOTIFY {
    // The handler writes the notification's result through this pointer; the BOOL of the thunk
    // only says whether it was handled.
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// One call into a map entry: a window message, or a command or notification routed by OnCmdMsg.
struct CMsgCall {
    UINT nMessage = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The id that was routed, not the entry's first id, so a range handler can tell which command
    // came.
    UINT nID = 0;
    void* pExtra = nullptr; // CCmdUI* for updates, AFX_NOTIFY* for notifications
    // Set by the Message thunk alone. Notification results go through AFX_NOTIFY instead.
    LRESULT lResult = 0;
};

// Calls the entry's handler. Returns TRUE when the message counts as handled.
typedef BOOL (*MSGTHUNK)(CCmdTarget* pTarget, CMsgCall& call);

// One row of a table. Order matters: rows are tried from the top and the first match wins, so a
// single id that needs its own handler must stand before a range that contains it.
struct CMessageMapEntry {
    UINT nMessage;            // window message, or WM_COMMAND / WM_NOTIFY for routed entries
    UINT nCode;               // control or notification code (low word); CN_UPDATE_COMMAND_UI for updates
    UINT nID;                 // first command or control id
    // Inclusive, and equal to nID for entries with a single id.
    UINT nLastID;             // last id of the range
    // The address is kept rather than the value, so the table may be built before the message is
    // registered. The variable is read at each lookup and must outlive the table.
    const UINT* pnRegistered; // a registered message's id variable, else null
    MSGTHUNK pfnThunk;        // null ends the table
};

// A class's table and the way to its base. The base is reached through a function because each map
// is a local static, built when first asked for; this avoids any dependence on initialization
// order between source files.
struct CMessageMap {
    const CMessageMap* (*pfnGetBaseMap)();
    const CMessageMapEntry* pEntries;
};

// Handler thunks. Each checks at compile time that the handler has the signature its entry needs and
// that the class of the map derives from the handler's class.
namespace msgmap {

// Splits a member function pointer into its class and its plain signature. Only non-const member
// functions without noexcept match; for others the undefined primary template stops the build.
template <class> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Signature = R(A...);
};

// Returns the target as the class that declares the handler. When a map of class D names a handler
// inherited from B, the pointer has type B::*, so Class is B and the object goes from CCmdTarget
// down to D and then up to B. An overloaded handler name does not compile, as the type of pmf
// could not be deduced.
template <class TThis, auto pmf, class TSignature> auto* Target(CCmdTarget* pTarget) {
    using Fn = MemberFn<decltype(pmf)>;
    static_assert(std::is_same_v<typename Fn::Signature, TSignature>,
                  "message handler has the wrong signature");
    static_assert(std::is_base_of_v<typename Fn::Class, TThis>, "handler is not a member of the map's class");
    // The downcast is unchecked at run time. It holds as long as the entry comes from the target's
    // own map chain, which is where OnCmdMsg takes it from.
    return static_cast<typename Fn::Class*>(static_cast<TThis*>(pTarget));
}

// Also serves ON_CONTROL, since both kinds of handler take no arguments.
template <class T, auto pmf> BOOL Command(CCmdTarget* p, CMsgCall&) {
    (Target<T, pmf, void()>(p)->*pmf)();
    return TRUE;
}
// The handler's own answer becomes the result, and with FALSE the command stays unhandled for this
// target.
template <class T, auto pmf> BOOL CommandEx(CCmdTarget* p, CMsgCall& c) {
    return (Target<T, pmf, BOOL(UINT)>(p)->*pmf)(c.nID);
}
template <class T, auto pmf> BOOL CommandRange(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT)>(p)->*pmf)(c.nID);
    return TRUE;
}
template <class T, auto pmf> BOOL UpdateUI(CCmdTarget* p, CMsgCall& c) {
    CCmdUI* pCmdUI = static_cast<CCmdUI*>(c.pExtra);
    // Cleared before each call, because an earlier handler may have left it set when it passed the
    // same CCmdUI on.
    pCmdUI->m_bContinueRouting = FALSE;
    (Target<T, pmf, void(CCmdUI*)>(p)->*pmf)(pCmdUI);
    // Handled unless the handler set the flag. A handler that changes nothing in the CCmdUI still
    // ends the routing.
    return !pCmdUI->m_bContinueRouting;
}
template <class T, auto pmf> BOOL Notify(CCmdTarget* p, CMsgCall& c) {
    // pExtra must be an AFX_NOTIFY here: the cast from void* cannot detect anything else.
    AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(c.pExtra);
    (Target<T, pmf, void(NMHDR*, LRESULT*)>(p)->*pmf)(pNotify->pNMHDR, pNotify->pResult);
    return TRUE;
}
template <class T, auto pmf> BOOL NotifyRange(CCmdTarget* p, CMsgCall& c) {
    AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(c.pExtra);
    (Target<T, pmf, void(UINT, NMHDR*, LRESULT*)>(p)->*pmf)(c.nID, pNotify->pNMHDR, pNotify->pResult);
    return TRUE;
}
// Used for single ids and ranges alike, since the handler gets the id in both cases.
template <class T, auto pmf> BOOL NotifyEx(CCmdTarget* p, CMsgCall& c) {
    AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(c.pExtra);
    return (Target<T, pmf, BOOL(UINT, NMHDR*, LRESULT*)>(p)->*pmf)(c.nID, pNotify->pNMHDR, pNotify->pResult);
}
template <class T, auto pmf> BOOL Message(CCmdTarget* p, CMsgCall& c) {
    c.lResult = (Target<T, pmf, LRESULT(WPARAM, LPARAM)>(p)->*pmf)(c.wParam, c.lParam);
    // Handled even when lResult is 0; the two answers are independent.
    return TRUE;
}

} // namespace msgmap

// Base of the objects that take part in routing. Derived classes add handlers with
// DECLARE_MESSAGE_MAP in the class and a BEGIN_MESSAGE_MAP block in one source file.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    // A copied object would carry over the wait count without having pushed a cursor of its own.
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers a command (nCode CN_COMMAND or a control code), an update (CN_UPDATE_COMMAND_UI with a
    // CCmdUI* in pExtra) or a notification (MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY*) to this
    // object's message map. With pHandlerInfo it only tells whether a handler exists. Targets that
    // route further (frames, views) override it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor held for the length of a long command.
    void BeginWaitCursor();
    // Must be called once for each BeginWaitCursor on the same object, before it is destroyed, as
    // the destructor does not restore the cursor. A call with no wait cursor held does nothing.
    void EndWaitCursor();
    // Shows the wait cursor again if something changed it during the command. It needs no matching
    // end call.
    void RestoreWaitCursor();

protected:
    // The map of exactly this class, found by name. END_MESSAGE_MAP takes its address from the
    // base class to link the chain.
    static const CMessageMap* GetThisMessageMap();
    // The map of the object's most derived class that declares one, which is where OnCmdMsg
    // starts.
    virtual const CMessageMap* GetMessageMap() const;

    // The first entry for a window message in the map chain, or null.
    static const CMessageMapEntry* FindMessageEntry(const CMessageMap* pMap, UINT nMessage);

private:
    // Nesting depth for this object alone. Begin, Begin, End, End gives 1, 2, 1, 0: the cursor is
    // set at the first step and restored at the last.
    int m_nWaitCursor = 0;
};

// Inside the class declaration. Leaves the declarations that follow protected, as the class library does.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const CMessageMap* GetThisMessageMap();                                                           \
    const CMessageMap* GetMessageMap() const override;

// Leaves the function and the array open, so only entry macros may follow until END_MESSAGE_MAP.
// As the entries stand inside a member function of theClass, they may name its private and
// protected handlers. ThisClass and TheBaseClass are what the later macros refer to.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const CMessageMap* theClass::GetMessageMap() const {                                                     \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const CMessageMap* theClass::GetThisMessageMap() {                                                       \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const CMessageMapEntry s_entries[] = {

// The row with a null thunk stops the loops over the entries; without it they would run past the
// array. If baseClass declares no map itself, the name resolves to the nearest ancestor's.
#define END_MESSAGE_MAP()                                                                                    \
    { 0, 0, 0, 0, nullptr, nullptr }                                                                         \
    }                                                                                                        \
    ;                                                                                                        \
    static const CMessageMap s_map = {&TheBaseClass::GetThisMessageMap, s_entries};                          \
    return &s_map;                                                                                           \
    }

// Routed entries.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::Command<ThisClass, &ThisClass::memberFxn>},
// Handler: BOOL fn(UINT nID). FALSE declines the command, but OnCmdMsg then returns at once and
// tries no further entry of this object's chain.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::CommandEx<ThisClass, &ThisClass::memberFxn>},
// Handler: void fn(UINT nID). With id 100 and idLast 102 it is called for 100, 101 and 102, and
// gets the actual id.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     &msgmap::CommandRange<ThisClass, &ThisClass::memberFxn>},
// Handler: void fn(CCmdUI*). It may stand beside an ON_COMMAND for the same id, as the codes
// 0xFFFFFFFF and 0 keep them apart.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::UpdateUI<ThisClass, &ThisClass::memberFxn>},
// Same handler signature as for a single id: the id is not passed as an argument, so a handler
// that must tell the items apart has to get it from the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     &msgmap::UpdateUI<ThisClass, &ThisClass::memberFxn>},
// Handler: void fn(). The code is cut to its low word because OnCmdMsg compares it with
// LOWORD(nCode).
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::Command<ThisClass, &ThisClass::memberFxn>},
// BN_CLICKED is 0, the same as CN_COMMAND, so this entry also matches a menu command with the same
// id.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Handler: void fn(NMHDR*, LRESULT*). Notification codes are often negative: -2 becomes 0xFFFE
// here, just as it arrives in the low word of MAKELONG(code, WM_NOTIFY). Sign-extended to
// 0xFFFFFFFE it would never match.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::Notify<ThisClass, &ThisClass::memberFxn>},
// Handler: void fn(UINT nID, NMHDR*, LRESULT*). The notification always counts as handled.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     &msgmap::NotifyRange<ThisClass, &ThisClass::memberFxn>},
// Handler: BOOL fn(UINT nID, NMHDR*, LRESULT*). It takes the id even for a single control, and
// returns FALSE to leave the notification unhandled.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                             \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     &msgmap::NotifyEx<ThisClass, &ThisClass::memberFxn>},
// Same handler signature as ON_NOTIFY_EX, so one function can serve both. Both ends of the range
// are included.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     &msgmap::NotifyEx<ThisClass, &ThisClass::memberFxn>},

// Window-message entries with a free handler signature: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                       \
    {static_cast<UINT>(message), 0, 0, 0, nullptr, &msgmap::Message<ThisClass, &ThisClass::memberFxn>},
// nMessageVariable is a UINT that holds the id RegisterWindowMessage returned.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {0, 0, 0, 0, &nMessageVariable, &msgmap::Message<ThisClass, &ThisClass::memberFxn>},
