// The help manager: creation against help libraries, panels shown from a
// real library file, help from dialogs and message boxes through the help
// subtables, and HM_ERROR on failures.
#include "dlgtest.hpp"
#include "snapshot.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Runs the help manager end to end and checks which panel it shows. A request starts at a dialog,
// a control, a menu item or a message box; its id is looked up in the help table and subtables
// here, and the panel number found there picks a section of the library text that SetUp writes to
// disk. Tests that show a panel keep their instance in the fixture's help handle, associate it
// with the frame and read the panel back through shownText(). Failures come back as return codes
// and as HM_ERROR, which the subclassed client stores in gLastHmError.
const USHORT aSubFrame[] = {2, 306, 306, 810, 951, 0};
// The leading 2 is the number of USHORTs in an entry, a control id and its panel, and the 0 ends
// the list. So 802 leads to panel 952, while DID_OK has no entry and has to fall back to the
// extended panel.
const USHORT aSubDialog[] = {2, 802, 952, 0};
const USHORT aSubBox[] = {2, MBID_HELP, 3101, MBID_OK, 3101, 0};
// Each entry holds a window id, its subtable and its extended panel. A subtable is given either as
// a resource id in the low word under 0xffff, as for 9002, or as a plain pointer, as for 860, so
// both forms are exercised. Panel 3007 is not in kLibrary, so box 3101 can show text only by way
// of its subtable.
const HELPTABLE aHelpTable[] = {
    {256, (PHELPSUBTABLE)(0xffff0000UL | 9002), 306},
    {860, (PHELPSUBTABLE)aSubDialog, 953},
    {3101, (PHELPSUBTABLE)(0xffff0000UL | 9201), 3007},
    {0, NULL, 0},
};

const DLGTITEM aItems[] = {
    {WC_ENTRYFIELD, "", 802, 4, 30, 80, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "OK", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
};
// Help goes by the template's id 810, not by the resource id 9810 it is loaded with. 810 must stay
// out of aHelpTable and in aSubFrame, where it leads to panel 951.
const DLGTEMPLATE dlg810 = DLG_TEMPLATE(810, "No entry", 10, 10, 100, 50, FS_DLGBORDER, FCF_TITLEBAR, aItems);
const DLGTEMPLATE dlg860 = DLG_TEMPLATE(860, "Own table entry", 10, 10, 100, 50, FS_DLGBORDER, FCF_TITLEBAR, aItems);

OS2_RESOURCES_BEGIN(help)
    OS2_RESOURCE(RT_HELPTABLE, 9001, aHelpTable)
    OS2_RESOURCE(RT_HELPSUBTABLE, 9002, aSubFrame)
    OS2_RESOURCE(RT_HELPSUBTABLE, 9201, aSubBox)
    OS2_RESOURCE(RT_DIALOG, 9810, &dlg810)
    OS2_RESOURCE(RT_DIALOG, 9860, &dlg860)
OS2_RESOURCES_END(help)

const char kLibrary[] =
    ".* help library of the tests\n"
    ":h1 res=306.General Help\n"
    "The launcher pops up\n"
    "its menu.\n"
    ":p.\n"
    "Second paragraph.\n"
    ":h2 res=951.Title of the submenu\n"
    "Enter the title.\n"
    ":h2 res=952.The entry field\n"
    "Type here.\n"
    ":h2 res=953.Dialog 860\n"
    "Extended.\n"
    ":h1 res=3101.Another copy\n"
    "Only one copy runs.\n";

// Global because a window procedure gets no pointer to the fixture; SetUp clears it so that no
// test sees the error of an earlier one.
ULONG gLastHmError = 0;
MRESULT EXPENTRY helpClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_ERROR) {
        gLastHmError = LONGFROMMP(mp1);
        return 0;
    }
    return dlgOwnerProc(hwnd, msg, mp1, mp2);
}

class HelpTest : public DlgTest {
protected:
    std::string dir;
    // Set by the test bodies and destroyed in TearDown; a test that leaves it null must destroy
    // its instances itself.
    HWND help = NULLHANDLE;
    void SetUp() override
    {
        // The base fixture goes first, as the client and frame changed below come from it.
        DlgTest::SetUp();
        WinSubclassWindow(client, helpClientProc);
        // A frame with the id of the help table's frame entry.
        WinSetWindowUShort(frame, QWS_ID, 256);
        dir = std::string(ZEQ_ARTIFACT_DIR) + "/helplib";
        mkdir(dir.c_str(), 0700);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test opens it.
        std::ofstream(dir + "/zeqtest.hlp") << kLibrary;
        std::ofstream(dir + "/broken.hlp") << ":h1 res=abc.Title\n";
        gLastHmError = 0;
    }
public:
    // Reads the text of the help window's client, or gives an empty string when there is no help
    // window. It is public because the message box test calls it through a plain HelpTest pointer,
    // which protected access from a derived test class does not allow.
    std::string shownText()
    {
        HWND w = WinQueryHelpWindow(help);
        if (!w)
            return "";
        HWND c = WinWindowFromID(w, FID_CLIENT);
        char buf[512] = "";
        WinQueryWindowText(c, sizeof buf, buf);
        return buf;
    }

protected:
    void TearDown() override
    {
        if (help)
            WinDestroyHelpInstance(help);
        DlgTest::TearDown();
    }
    HELPINIT init(PCSZ lib)
    {
        HELPINIT hi = {};
        hi.cb = sizeof hi;
        hi.phtHelpTable = (PHELPTABLE)(0xffff0000UL | 9001);
        hi.pszHelpWindowTitle = (PSZ)"Zeq - Vantrel Help";
        hi.pszHelpLibraryName = (PSZ)lib;
        return hi;
    }
    HWND create(PCSZ lib, ULONG *rc)
    {
        HELPINIT hi = init(lib);
        // Preset to a value that is neither 0 nor an expected error, so a creation that leaves the
        // field alone cannot pass for a success.
        hi.ulReturnCode = 0xdead;
        HWND h = WinCreateHelpInstance(hab, &hi);
        *rc = hi.ulReturnCode;
        return h;
    }
};

// One missing library fails the whole creation even when the one before it opens, and a file that
// opens but has a heading with res=abc gives a different error. A handle is expected exactly when
// the return code is 0.
TEST_F(HelpTest, CreationNeedsEveryLibrary)
{
    std::string both = dir + "/zeqtest.hlp " + dir + "/missing.hlp";
    struct Case { std::string lib; ULONG rc; } cases[] = {
        {dir + "/missing.hlp", HMERR_OPEN_LIB_FILE},
        {both, HMERR_OPEN_LIB_FILE},
        {dir + "/broken.hlp", HMERR_INVALID_LIB_FILE},
        {dir + "/zeqtest.hlp", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lib);
        ULONG rc = 0;
        HWND h = create(c.lib.c_str(), &rc);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(h != NULLHANDLE, c.rc == 0);
        if (h)
            WinDestroyHelpInstance(h);
    }
}

TEST_F(HelpTest, LibraryFoundInTheCurrentDirectoryByAnyCase)
{
    char cwd[512];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ULONG rc = 0;
    help = create("ZEQTEST.HLP", &rc);
    // The current directory belongs to the whole process, so it is put back before the results are
    // looked at.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(rc, 0u);
    EXPECT_NE(help, NULLHANDLE);
}

TEST_F(HelpTest, DisplayShowsThePanelAndReportsMissingOnes)
{
    ULONG rc = 0;
    help = create((dir + "/zeqtest.hlp").c_str(), &rc);
    ASSERT_NE(help, NULLHANDLE);
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
    EXPECT_EQ(WinQueryHelpInstance(client), help);   // found through the parent
    // HM_RESOURCEID says that the first parameter is a panel number; the reply is 0 on success and
    // otherwise the error code.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROM2SHORT(306, 0), MPFROMSHORT(HM_RESOURCEID))), 0u);
    HWND w = WinQueryHelpWindow(help);
    ASSERT_NE(w, NULLHANDLE);
    char title[64] = "";
    WinQueryWindowText(w, sizeof title, title);
    EXPECT_STREQ(title, "Zeq - Vantrel Help");
    // The heading comes first, a line end inside a paragraph turns into a blank, and :p. starts a
    // new paragraph after an empty line.
    EXPECT_EQ(shownText(), "General Help\n\nThe launcher pops up its menu.\n\nSecond paragraph.");

    EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROM2SHORT(4711, 0), MPFROMSHORT(HM_RESOURCEID))),
              (ULONG)HMERR_PANEL_NOT_FOUND);
    EXPECT_EQ(gLastHmError, (ULONG)HMERR_PANEL_NOT_FOUND);   // to the active window's client
    os2test::pumpMessages();
    EXPECT_FALSE(os2test::snapshotWindow(w, "help_window").empty());
}

TEST_F(HelpTest, DialogHelpGoesThroughTheSubtables)
{
    ULONG rc = 0;
    help = create((dir + "/zeqtest.hlp").c_str(), &rc);
    ASSERT_NE(help, NULLHANDLE);
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
    os2test::Responder r;
    std::vector<std::string> shown;
    // Dialog 810 has no entry of its own: the frame's subtable names its panel.
    r.onDialog(810, [&](HWND dlg) {
        // Sent, not posted, so the panel is already up when shownText() reads it. The F1 key
        // further down is queued instead and needs pumpMessages() first.
        WinSendMsg(dlg, WM_HELP, MPFROMLONG(0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        shown.push_back(shownText());
        WinDismissDlg(dlg, DID_OK);
    });
    // Dialog 860 has one: the focus control's panel, else the extended one.
    r.onDialog(860, [&](HWND dlg) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 802));
        os2test::key(VK_F1, 0);
        os2test::pumpMessages();
        shown.push_back(shownText());
        // The focus moves to a control that aSubDialog does not list, which leaves 953, the
        // extended panel of dialog 860.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_OK));
        WinSendMsg(dlg, WM_HELP, MPFROMLONG(0), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        shown.push_back(shownText());
        WinDismissDlg(dlg, DID_OK);
    });
    // WinDlgBox returns only after the callback has dismissed the dialog, so the panels are
    // collected in the order of these two calls.
    WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9810, NULL);
    WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9860, NULL);
    ASSERT_EQ(shown.size(), 3u);
    // rfind with position 0 tests for a prefix, here the panel's heading.
    EXPECT_EQ(shown[0].rfind("Title of the submenu", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1].rfind("The entry field", 0), 0u) << shown[1];
    EXPECT_EQ(shown[2].rfind("Dialog 860", 0), 0u) << shown[2];
}

TEST_F(HelpTest, MessageBoxHelpButtonShowsTheBoxPanel)
{
    ULONG rc = 0;
    help = create((dir + "/zeqtest.hlp").c_str(), &rc);
    ASSERT_NE(help, NULLHANDLE);
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
    // The responder takes a plain function and a pointer, so the struct carries the fixture in and
    // the panel text out.
    struct Click {
        HelpTest *t;
        std::string shown;
        static ULONG APIENTRY box(PVOID self, const OS2TESTBOX *b)
        {
            auto *c = static_cast<Click *>(self);
            // Clicking Help leaves the box open; it is the MBID_OK returned below that ends it.
            WinSendMsg(WinWindowFromID(b->hwndBox, MBID_HELP), BM_CLICK, MPFROMLONG(FALSE), MPVOID);
            os2test::pumpMessages();
            c->shown = c->t->shownText();
            return MBID_OK;
        }
    } click{this, ""};
    OS2TESTRESPONDER resp = {&Click::box, nullptr, nullptr, &click};
    Os2TestSetResponder(&resp);
    ULONG r = WinMessageBox(HWND_DESKTOP, frame, "Another copy of Zeq is running", "Zeq", 3101,
                            MB_OK | MB_HELP | MB_MOVEABLE | MB_INFORMATION);
    // The responder points at click on this stack frame and must be gone before the test returns.
    Os2TestSetResponder(nullptr);
    EXPECT_EQ(r, (ULONG)MBID_OK);
    EXPECT_EQ(click.shown.rfind("Another copy", 0), 0u) << click.shown;
}

TEST_F(HelpTest, F1OnAMenuItemShowsItsPanel)
{
    ULONG rc = 0;
    help = create((dir + "/zeqtest.hlp").c_str(), &rc);
    ASSERT_NE(help, NULLHANDLE);
    ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
    HWND menu = WinCreateMenu(client, NULL);
    MENUITEM mi = {MIT_END, MIS_TEXT, 0, 306, NULLHANDLE, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Help\tF1"));
    mi.id = 4711;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("No panel"));
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client, menu, 100, 100, 306,
                             PU_POSITIONONITEM | PU_KEYBOARD | PU_MOUSEBUTTON1));
    os2test::key(VK_F1, 0);
    os2test::pumpMessages();
    EXPECT_EQ(shownText().rfind("General Help", 0), 0u) << shownText();
    // An item the subtable does not name: the frame's extended panel.
    WinSendMsg(help, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client, menu, 100, 100, 4711,
                             PU_POSITIONONITEM | PU_KEYBOARD | PU_MOUSEBUTTON1));
    os2test::key(VK_F1, 0);
    os2test::pumpMessages();
    // Item 4711 is not in aSubFrame, so the frame's extended panel is used, which is 306 again. As
    // both checks expect the same text, only the dismissal in between shows that the second F1
    // brought the panel up anew.
    EXPECT_EQ(shownText().rfind("General Help", 0), 0u) << shownText();
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
    WinDestroyWindow(menu);
}

} // namespace
