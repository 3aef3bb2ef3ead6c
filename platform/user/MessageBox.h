// Message boxes: the one function every box goes through, the class library's AfxMessageBox and the
// box types, buttons and answers.
#pragma once

#include "platform/types/WinTypes.h"

// Buttons (the low four bits of the type).
#define MB_OK 0x00000000U
#define MB_OKCANCEL 0x00000001U
#define MB_ABORTRETRYIGNORE 0x00000002U
#define MB_YESNOCANCEL 0x00000003U
#define MB_YESNO 0x00000004U
#define MB_RETRYCANCEL 0x00000005U
#define MB_CANCELTRYCONTINUE 0x00000006U

// Icons.
#define MB_ICONHAND 0x00000010U
#define MB_ICONQUESTION 0x00000020U
#define MB_ICONEXCLAMATION 0x00000030U
#define MB_ICONASTERISK 0x00000040U
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK

// The button that Enter presses; one past the last button falls back to the first.
#define MB_DEFBUTTON1 0x00000000U
#define MB_DEFBUTTON2 0x00000100U
#define MB_DEFBUTTON3 0x00000200U
#define MB_DEFBUTTON4 0x00000300U

// Modality and placement. Every box here is modal to its application; the flags are kept in the record.
#define MB_APPLMODAL 0x00000000U
#define MB_SYSTEMMODAL 0x00001000U
#define MB_TASKMODAL 0x00002000U
#define MB_HELP 0x00004000U
#define MB_SETFOREGROUND 0x00010000U
#define MB_TOPMOST 0x00040000U

#define MB_TYPEMASK 0x0000000FU
#define MB_ICONMASK 0x000000F0U
#define MB_DEFMASK 0x00000F00U
#define MB_MODEMASK 0x00003000U
#define MB_MISCMASK 0x0000C000U

// Answers. Dialogs share the first two with message boxes.
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDABORT
#define IDABORT 3
#endif
#ifndef IDRETRY
#define IDRETRY 4
#endif
#ifndef IDIGNORE
#define IDIGNORE 5
#endif
#ifndef IDYES
#define IDYES 6
#endif
#ifndef IDNO
#define IDNO 7
#endif
#ifndef IDTRYAGAIN
#define IDTRYAGAIN 10
#endif
#ifndef IDCONTINUE
#define IDCONTINUE 11
#endif

// Shows a modal box with the text, the caption ("Error" when null) and the buttons and icon of the type,
// owned by hWnd when it is a window. Returns the answer (IDOK...), or 0 when no box could be shown.
// While a CMessageBoxRecorder is active the box is only recorded and answered as scripted; with
// ORVANTA_MSGBOX_LOG set it is also appended to that file and, without a recorder, answered with its
// default button (also when the file cannot be written: such a run never waits for a user). May be called
// from any thread; the box itself runs on the user-interface thread.
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// The class library's box: captioned with the application's name, owned by the main window. A type
// without an icon gets the exclamation mark (OK, OK/Cancel, the retry kinds) or the question mark
// (Yes/No, Yes/No/Cancel), as the class library does. nIDHelp is accepted and unused.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of the program's string nIDPrompt (empty when it does not exist).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// Plays the sound of the box type (MB_ICONASTERISK...; 0xFFFFFFFF the simple beep). While a
// CMessageBoxRecorder is active the beep is only counted there.
BOOL MessageBeep(UINT uType);

// The answers of the type's buttons in their order, without a Help button.
int GetMessageBoxButtons(UINT uType, int* pnAnswers /* [3] */);
// The answer of the type's default button: MB_DEFBUTTONn when the box has that many buttons, else the
// first button's.
int GetMessageBoxDefaultAnswer(UINT uType);
