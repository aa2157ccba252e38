// Shared set-up of the dialog tests: one anchor block and queue, an owner
// frame, and a dialog procedure that records what it was told.
#pragma once

#include "os2.h"
#include "os2test_driver.h"
#include "responder.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Gives the dialog tests a visible owner frame and a procedure that records what a dialog was
// told. The anchor block and queue are created once and kept, while each test gets a new frame and
// an empty log. A window procedure has no fixture object to write to, so recDlgProc and the tests
// share the log through dlgLog().
struct DlgLog {
    std::vector<ULONG> msgs;
    PVOID initParam = nullptr;
    std::vector<USHORT> commands;
};

inline DlgLog &dlgLog()
{
    static DlgLog log;
    return log;
}

// Records WM_INITDLG (and sets item 802 from the create parameter) and
// WM_COMMAND; everything else is the default dialog behaviour.
inline MRESULT EXPENTRY recDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        dlgLog().msgs.push_back(msg);
        dlgLog().initParam = PVOIDFROMMP(mp2);
        // A non-null parameter must point to a string; with null the field keeps its template
        // text.
        if (mp2)
            WinSetDlgItemText(hwnd, 802, (PCSZ)PVOIDFROMMP(mp2));
        break;
    case WM_COMMAND:
        dlgLog().commands.push_back(SHORT1FROMMP(mp1));
        break;
    default:
        break;
    }
    // Recorded messages go on to the default procedure too, which is what ends the dialog on
    // WM_COMMAND.
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

inline MRESULT EXPENTRY dlgOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        // Replaces the update rectangle, so the whole window is filled.
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DlgTest : public ::testing::Test {
protected:
    static HAB hab;
    static HMQ hmq;
    HWND frame = NULLHANDLE, client = NULLHANDLE;

    static void SetUpTestSuite()
    {
        if (!hab) {
            hab = WinInitialize(0);
            hmq = WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "DlgTestOwner", dlgOwnerProc, 0, 0);
        }
    }
    void SetUp() override
    {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DlgTestOwner", "Owner", 0, NULLHANDLE, 256, &client);
        ASSERT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, 20, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        os2test::pumpMessages();
        // Cleared last, after the pump, so a test starts with nothing recorded.
        dlgLog() = DlgLog();
    }
    void TearDown() override
    {
        os2test::pumpMessages();
        WinDestroyWindow(frame);
    }
    static std::string itemText(HWND dlg, ULONG id)
    {
        char buf[128] = "";
        WinQueryDlgItemText(dlg, id, sizeof buf, buf);
        return buf;
    }
    static USHORT focusId(HWND dlg)
    {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        // Gives 0 when the focus is outside the dialog.
        return (f && WinIsChild(f, dlg)) ? WinQueryWindowUShort(f, QWS_ID) : 0;
    }
};

inline HAB DlgTest::hab = NULLHANDLE;
inline HMQ DlgTest::hmq = NULLHANDLE;
