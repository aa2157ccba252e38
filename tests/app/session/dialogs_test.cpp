// The startup parameters, ShutDown and About dialogs run from the
// program's resources, driven by real key input and the responder.
#include "helplib.hpp"
#include "sessiontest.hpp"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <string>
#include <vector>

using namespace sessiontest;

namespace {

struct HelpCall { ULONG panel; ULONG kind; };
// Filled by HelpInstanceProc and read by the tests. SetUp empties it, and a test that counts calls
// per round has to empty it again itself.
std::vector<HelpCall> helpCalls;

// Stands in for a help instance: it notes the panel and kind from the low words of the two
// parameters and shows nothing, so a test can check what a Help button asked for.
MRESULT EXPENTRY HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_DISPLAY_HELP) {
        helpCalls.push_back({SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)});
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Dialogs : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        helpCalls.clear();
        WinRegisterClass(hab, "SessionTestHelp", HelpInstanceProc, 0, 0);
        // A child of HWND_OBJECT receives messages but is never on the screen, so it cannot
        // disturb the dialogs or their snapshots.
        hwndHelpInstance = WinCreateWindow(HWND_OBJECT, "SessionTestHelp", "", 0, 0, 0, 0, 0,
                                           NULLHANDLE, HWND_BOTTOM, 1, nullptr, nullptr);
        ASSERT_NE(hwndHelpInstance, NULLHANDLE);
    }
    void TearDown() override
    {
        WinDestroyWindow(hwndHelpInstance);
        Fixture::TearDown();
    }
    // Text beyond 299 characters is cut. The buffer starts empty, so a failed query gives "".
    std::string itemText(HWND dlg, ULONG id)
    {
        CHAR sz[300] = "";
        WinQueryDlgItemText(dlg, id, sizeof(sz), sz);
        return sz;
    }
    // Where the dialog stands against where the middle of the screen is.
    void expectCentred(HWND dlg)
    {
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(dlg, &swp));
        // The expected position assumes a screen of 1000 by 700. A dialog smaller than that keeps
        // both differences positive, and the division then rounds down: a width of 401 gives x =
        // 299.
        ASSERT_LT(swp.cx, 1000);
        ASSERT_LT(swp.cy, 700);
        EXPECT_EQ(swp.x, (1000 - swp.cx) / 2);
        EXPECT_EQ(swp.y, (700 - swp.cy) / 2);
    }
    HWND hwndHelpInstance = NULLHANDLE;
};

// Builds the record the startup dialog works on. Each copy is given the size of its field as the
// limit.
STARTUPPARAMETERS Record950(const char *title, const char *before, const char *prompt, const char *after)
{
    STARTUPPARAMETERS sp;
    std::memset(&sp, 0, sizeof(sp));
    CopyText((PCHAR)sp.ucTitle, title, sizeof(sp.ucTitle));
    CopyText((PCHAR)sp.ucBefore, before, sizeof(sp.ucBefore));
    CopyText((PCHAR)sp.ucPrompt, prompt, sizeof(sp.ucPrompt));
    CopyText((PCHAR)sp.ucAfter, after, sizeof(sp.ucAfter));
    return sp;
}

TEST_F(Dialogs, StartupParametersShowsThePartsAndTakesAtMostSixtyCharacters)
{
    struct Case {
        const char *typed;
        ULONG vk;                   // the key that ends the dialog
        ULONG result;
        const char *prompt;         // the placeholder field afterwards
    } cases[] = {
        {"a.txt_123", VK_ENTER, DID_OK, "a.txt_123"},
        {"", VK_ENTER, DID_OK, ""},
        {"never used", VK_ESC, DID_CANCEL, "file name"},
        {"0123456789012345678901234567890123456789012345678901234567890123456789", VK_ENTER, DID_OK,
         "012345678901234567890123456789012345678901234567890123456789"},
    };
    HookParameters.hwndHelp = hwndHelpInstance;
    for (const Case &c : cases) {
        STARTUPPARAMETERS sp = Record950("Editor", "-f ", "file name", " -q");
        std::string texts[3], entry;
        // Runs while WinDlgBox is still waiting, so it has to finish with a key that ends the
        // dialog. What it reads is kept in the locals outside and compared after the dialog has
        // closed.
        responder.onDialog(IDD_STARTUPPARAMETERS, [&](HWND dlg) {
            texts[0] = itemText(dlg, IDST_SPTITLE);
            texts[1] = itemText(dlg, IDST_SPPROMPT);
            texts[2] = itemText(dlg, IDST_SPCURRENT);
            entry = itemText(dlg, IDEF_SPUSER);
            CHAR szTitle[100] = "";
            WinQueryWindowText(dlg, sizeof(szTitle), szTitle);
            EXPECT_STREQ(szTitle, "Zeq - Vantrel (Startup Parameters)");
            WinUpdateWindow(dlg);
            os2test::snapshotWindow(dlg, "session_startupparameters");
            WinSendDlgItemMsg(dlg, IDPB_SPHELP, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
            os2test::typeText(c.typed);
            // True only for "a.txt_123", so the picture with typed text is taken once. The pump
            // lets the typed characters reach the field before it is drawn.
            if (c.result == DID_OK && *c.typed && c.typed[0] == 'a') {
                os2test::pumpMessages();
                WinUpdateWindow(dlg);
                os2test::snapshotWindow(dlg, "session_startupparameters_typed");
            }
            os2test::key(c.vk, 0);
        });
        ULONG ul = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, StartupDialogProcedure, NULLHANDLE,
                             IDD_STARTUPPARAMETERS, &sp);
        EXPECT_EQ(ul, c.result) << c.typed;
        EXPECT_EQ(texts[0], "Editor");
        EXPECT_EQ(texts[1], "file name");
        // Both outer texts keep their own blanks: "-f ", then "[...]" and a blank, then " -q",
        // which makes two blanks before -q.
        EXPECT_EQ(texts[2], "-f [...]  -q");
        EXPECT_EQ(entry, "");
        // ucPrompt carries the prompt in and the user's text out. Enter replaces it even with an
        // empty text, Escape leaves "file name", and of 70 typed digits the first 60 arrive.
        EXPECT_STREQ((PCSZ)sp.ucPrompt, c.prompt) << c.typed;
        EXPECT_STREQ((PCSZ)sp.ucBefore, "-f ");
        EXPECT_STREQ((PCSZ)sp.ucAfter, " -q");
    }
    // One call for each of the four rounds, the cancelled one included.
    ASSERT_EQ(helpCalls.size(), 4u);
    for (const HelpCall &h : helpCalls) {
        EXPECT_EQ(h.panel, 950u);
        EXPECT_EQ(h.kind, (ULONG)HM_RESOURCEID);
    }
}

// The ShutDown dialog: Enter and Escape arrive as commands and change
// nothing; the test ends the dialog itself once they have been handled.
struct ShutdownWatch {
    PFNWP pfnOld = nullptr;
    int commands = 0;
    int ticks = 0;
    std::string text;
    bool alive = false;
} watch;

// Sits in front of the dialog's own procedure. It counts commands but still passes them on, so the
// dialog's real handling of Enter and Escape is what gets tested.
MRESULT EXPENTRY ShutdownWatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        watch.commands++;
    if (msg == WM_TIMER && SHORT1FROMMP(mp1) == 77) {
        // Ends once both commands have been seen, or on the 41st tick, about four seconds at 100
        // ms each, so that a lost key fails the test instead of hanging it.
        if (watch.commands >= 2 || ++watch.ticks > 40) {
            CHAR sz[300] = "";
            WinQueryDlgItemText(hwnd, IDST_SDTEXT, sizeof(sz), sz);
            watch.text = sz;
            // Taken after the commands and before the dismissal below, so it shows that neither
            // key closed the dialog.
            watch.alive = WinIsWindow(WinQueryAnchorBlock(hwnd), hwnd);
            WinUpdateWindow(hwnd);
            os2test::snapshotWindow(hwnd, "session_shutdown");
            WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, 77);
            // The result 77 can only come from here, which lets the test tell this ending from one
            // by DID_OK or DID_CANCEL.
            WinDismissDlg(hwnd, 77);
        }
        return 0;
    }
    return watch.pfnOld(hwnd, msg, mp1, mp2);
}

TEST_F(Dialogs, ShutdownSwallowsEnterAndEscapeAndReportsTheStop)
{
    watch = ShutdownWatch{};
    unsetenv("OS2_SHUTDOWN_CMD");     // the file systems are only flushed
    std::string first;
    responder.onDialog(IDD_SHUTDOWN, [&](HWND dlg) {
        first = itemText(dlg, IDST_SDTEXT);
        expectCentred(dlg);
        // The watch has to be in place before the keys are sent, or their commands would not be
        // counted.
        watch.pfnOld = WinSubclassWindow(dlg, ShutdownWatchProc);
        WinStartTimer(hab, dlg, 77, 100);
        os2test::key(VK_ENTER, 0);
        os2test::key(VK_ESC, 0);
    });
    ULONG ul = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ShutdownDialogProcedure, NULLHANDLE, IDD_SHUTDOWN, nullptr);
    EXPECT_EQ(ul, 77u);
    EXPECT_EQ(watch.commands, 2);
    EXPECT_TRUE(watch.alive);
    EXPECT_EQ(first, "All disk activity will be suspended. After all disk activity has been stopped, it is safe "
                     "to power off or reset your system.");
    EXPECT_EQ(watch.text, "All disk activity has been stopped. It is now safe to power off or reset your system. ");
}

TEST_F(Dialogs, AboutEndsWithItsButtonsAndShowsPanel302)
{
    struct Case { bool help; ULONG vk; ULONG result; } cases[] = {
        {true, VK_ENTER, DID_OK},
        {true, VK_ESC, DID_CANCEL},
        {false, VK_ENTER, DID_OK},    // no help instance: ~Help does nothing
    };
    for (const Case &c : cases) {
        helpCalls.clear();
        HookParameters.hwndHelp = c.help ? hwndHelpInstance : NULLHANDLE;
        std::string title;
        responder.onDialog(IDD_ABOUT, [&](HWND dlg) {
            CHAR sz[100] = "";
            WinQueryWindowText(dlg, sizeof(sz), sz);
            title = sz;
            expectCentred(dlg);
            WinUpdateWindow(dlg);
            os2test::snapshotWindow(dlg, "session_about");
            WinSendDlgItemMsg(dlg, IDPB_ABOUTHELP, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
            os2test::key(c.vk, 0);
        });
        ULONG ul = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, AboutDialogProcedure, NULLHANDLE, IDD_ABOUT, nullptr);
        EXPECT_EQ(ul, c.result);
        EXPECT_EQ(title, "Zeq - Vantrel (About)");
        if (c.help) {
            ASSERT_EQ(helpCalls.size(), 1u);
            EXPECT_EQ(helpCalls[0].panel, 302u);
            EXPECT_EQ(helpCalls[0].kind, (ULONG)HM_RESOURCEID);
        } else {
            EXPECT_TRUE(helpCalls.empty());
        }
    }
}

// The help buttons against the program's own help library.
TEST_F(Dialogs, HelpButtonsShowTheirPanelsOfTheHelpLibrary)
{
    ULONG ulCode = 0;
    HWND hwndInstance = os2test::CreateProgramHelp(hab, &ulCode);
    ASSERT_NE(hwndInstance, NULLHANDLE) << ulCode;
    HookParameters.hwndHelp = hwndInstance;
    struct Case { ULONG id; PFNWP proc; ULONG button; const char *title; } cases[] = {
        {IDD_STARTUPPARAMETERS, StartupDialogProcedure, IDPB_SPHELP, "Startup Parameters"},
        {IDD_ABOUT, AboutDialogProcedure, IDPB_ABOUTHELP, "About Zeq"},
    };
    for (const Case &c : cases) {
        // Both dialogs are handed the record, though only the startup dialog needs one: the About
        // test runs its dialog with a null pointer.
        STARTUPPARAMETERS sp = Record950("Editor", "", "x", "");
        responder.onDialog(c.id, [&](HWND dlg) {
            WinSendDlgItemMsg(dlg, c.button, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
            os2test::key(VK_ESC, 0);
        });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, c.proc, NULLHANDLE, c.id, &sp), (ULONG)DID_CANCEL);
        CHAR sz[100] = "";
        // The title of the help window tells which panel was shown. It is read after the dialog
        // has ended, so the help window has to outlive it.
        WinQueryWindowText(WinQueryHelpWindow(hwndInstance), sizeof(sz), sz);
        EXPECT_STREQ(sz, c.title) << c.id;
    }
    // Cleared before the instance is destroyed, so that the shared parameters do not keep the
    // handle of a window that is gone.
    HookParameters.hwndHelp = NULLHANDLE;
    WinDestroyHelpInstance(hwndInstance);
}

} // namespace
