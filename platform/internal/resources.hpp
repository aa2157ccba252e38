// resources.hpp - resources of a module (the program or a shared library).
//
// Every module that has resources registers a table of OS2RESOURCE
// (pmdlg.h: OS2_RESOURCES_BEGIN / OS2_RESOURCES_END) from a static
// constructor; the table is found by module handle. Data formats by type:
//   RT_DIALOG     a DLGTEMPLATE (pmdlg.h)
//   RT_MENU       a MENUTEMPLATE (pmmenu.h)
//   RT_ACCELTABLE an array of ACCEL (pmmenu.h), size = its bytes
//   RT_POINTER,   the bytes of an OS/2 or Windows pointer, icon or
//   RT_BITMAP     bitmap file (BMP / ICO / PTR), decoded by the GPI
//   RT_HELPTABLE  an array of HELPTABLE ended by idAppWindow 0 (pmhelp.h)
//   RT_HELPSUBTABLE an array of USHORT (HELPSUBTABLE form)
//   RT_STRING, RT_MESSAGE          NUL-terminated text
//   RT_RCDATA     bytes, size = their count
#pragma once

#include "os2def.h"
#include "pmdlg.h"
#include "os2test_dlg.h"

namespace os2 {

using ResourceEntry = OS2RESOURCE;

// The resource (type, id) of module hmod (NULLHANDLE: the program itself),
// or nullptr.
const ResourceEntry *findResource(HMODULE hmod, ULONG type, ULONG id);

} // namespace os2

// ---- shared inside the menus/dialogs/help area ---------------------------
namespace os2 {

// Text measuring on a window's font (its PP_FONTNAMESIZE or the default).
struct TextMetrics {
    LONG cxAvg = 6;      // average character width
    LONG cyChar = 14;    // line height (max baseline extent)
    LONG cyDesc = 3;     // descender
};
TextMetrics windowTextMetrics(HWND hwnd);
// Width in pels of cch characters of psz drawn in hwnd's font ('~' not
// counted when fMnemonic).
LONG textWidth(HWND hwnd, PCSZ psz, LONG cch, bool fMnemonic);

// Help manager entries used by dialogs, message boxes and menus. They
// return false when hwnd has no help instance (nothing is shown).
// WM_HELP in a dialog or message box hwndDlg: the panel of the focus
// control (or of idControl when not 0) in the dialog's help subtable.
bool helpForWindow(HWND hwndDlg, ULONG idControl);
// F1 on a menu item: the panel of idItem in the subtable of the frame
// that owns the menu.
bool helpForMenuItem(HWND hwndOwner, ULONG idItem);

// The modal loop of a dialog; fRespond: offer it to the test responder
// as a dialog (message boxes are offered as boxes instead).
ULONG processDialog(HWND hwndDlg, bool fRespond);
// Private window classes of message boxes and help windows.
void registerMsgBoxClasses(HAB hab);
void registerHelpClasses(HAB hab);

// Message-box and dialog responder (os2test_dlg.h).
ULONG responderBox(const OS2TESTBOX &box);  // 0: run the box
void responderDialog(HWND hwndDlg, ULONG idDlg);
void responderEnd(HWND hwndDlg, ULONG idDlg, ULONG ulResult);

} // namespace os2
