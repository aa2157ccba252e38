// The fixture of the menu setup dialog tests: the menu fixture's record,
// popup menu and configuration file, dialog 700 run through the
// responder, and readings of the tree, the lists and the popup menu.
#pragma once

#include "../menutree/menufixture.hpp"
#include "setupdlg.h"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <functional>

namespace setuptest {

using menutest::PmItem;

// A level as "A,B,Tools>>": titles along Next, ">>" after a submenu; the
// placeholder of an empty level shows as "()".
inline std::string level(PMENUDATA p)
{
    std::string s;
    for (; p; p = p->Next) {
        if (!s.empty())
            s += ",";
        if (p->Item == ENTRY_EMPTY)
            s += "()";
        else
            s += std::string(p->PgmTitle) + (p->Item == ENTRY_SUBMENU ? ">>" : "");
    }
    return s;
}

// A menu window as "A|,B,-,Tools>>": item texts in order, "|" after an
// item with the break style, "-" for a separator, ">>" for a submenu.
inline std::string items(HWND hwndMenu)
{
    std::string s;
    for (const PmItem &i : menutest::itemsOf(hwndMenu)) {
        if (!s.empty())
            s += ",";
        s += (i.style & MIS_SEPARATOR) ? std::string("-") : i.text;
        if (i.style & MIS_SUBMENU)
            s += ">>";
        if (i.style & MIS_BREAKSEPARATOR)
            s += "|";
    }
    return s;
}

inline void press(HWND dlg, USHORT id)
{
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

inline void select(HWND dlg, LONG i, ULONG idList = IDLB_SETUP, BOOL fSelect = TRUE)
{
    WinSendDlgItemMsg(dlg, idList, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(fSelect));
}

inline std::vector<std::string> lines(HWND dlg, ULONG idList = IDLB_SETUP)
{
    std::vector<std::string> v;
    LONG c = LONGFROMMR(WinSendDlgItemMsg(dlg, idList, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < c; i++) {
        char sz[100] = "";
        WinSendDlgItemMsg(dlg, idList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(sz)), MPFROMP(sz));
        v.push_back(sz);
    }
    return v;
}

inline LONG selection(HWND dlg, ULONG idList = IDLB_SETUP)
{
    return LONGFROMMR(WinSendDlgItemMsg(dlg, idList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
}

inline bool enabled(HWND dlg, ULONG id)
{
    return WinIsWindowEnabled(WinWindowFromID(dlg, id));
}

// The submenu window of the popup item with this text.
inline HWND submenuOf(HWND hwndMenu, const std::string &text)
{
    for (const PmItem &i : menutest::itemsOf(hwndMenu))
        if (i.text == text)
            return i.hwndSub;
    return NULLHANDLE;
}

// What the program notebook stands-in was given and does.
struct ProgramAnswer {
    ULONG result = DID_OK;
    std::string title, name;
    std::vector<std::string> seen;      // titles of the records it got
};
inline ProgramAnswer &programAnswer()
{
    static ProgramAnswer a;
    return a;
}
inline ULONG FakeProgramDialog(HWND, PSESSIONDATA pSD)
{
    ProgramAnswer &a = programAnswer();
    a.seen.push_back((PCSZ)pSD->PgmTitle);
    if (a.result == DID_OK) {
        CopyText((PCHAR)pSD->PgmTitle, a.title.c_str(), sizeof(pSD->PgmTitle));
        CopyText((PCHAR)pSD->WindowTitle, a.title.c_str(), sizeof(pSD->WindowTitle));
        CopyText((PCHAR)pSD->PgmName, a.name.c_str(), sizeof(pSD->PgmName));
    }
    return a.result;
}

class SetupTest : public menutest::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        programAnswer() = ProgramAnswer{};
        pfnSaved = pfnProgramDialog;
        pfnProgramDialog = FakeProgramDialog;
        HookParameters.ulStatusFlag |= DS_SPOOLER;
    }
    void TearDown() override
    {
        pfnProgramDialog = pfnSaved;
        MenuTest::TearDown();
    }
    PFNPROGRAMDIALOG pfnSaved = nullptr;
    // Reads the file and shows its top level in the dialog.
    PMENUDATA loadMenu(const std::string &body)
    {
        PMENUDATA p = load(menutest::crlf("PROFILE START\n" + body + "PROFILE END\n"));
        HookParameters.pMenuCurrent = p;
        return p;
    }
    // Runs dialog 700: fn works in it, then `close` ends it (DID_OK saves).
    ULONG runSetup(const std::function<void(HWND)> &fn, USHORT close = DID_CANCEL)
    {
        responder.onDialog(IDD_MENUSETUP, [&](HWND dlg) {
            fn(dlg);
            press(dlg, close);
        });
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MenuSetupDialogProcedure, NULLHANDLE, IDD_MENUSETUP,
                         nullptr);
    }
    // Answers the next dialog 850 with the radio button `button`.
    void answerControl(USHORT button)
    {
        responder.onDialog(IDD_CONTROLADDITION, [button](HWND dlg) {
            WinSendDlgItemMsg(dlg, button, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
            press(dlg, DID_OK);
        });
    }
    std::string popup() { return items(HookParameters.hwndPopupMenu); }
};

} // namespace setuptest
