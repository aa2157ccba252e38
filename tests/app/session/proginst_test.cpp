// The program installation notebook run on one record, driven through the
// responder: what the pages show, what OK stores, the hotkey table before
// and after, the enabling rules, the window list, help and Escape.
#include "sessiontest.hpp"
#include "proginst.h"
#include "menutree.h"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace sessiontest;

namespace {

// Collects the help panel ids in the order they are asked for. It lives outside the fixture
// because HelpProc is a plain window procedure with no access to a test object, so SetUp has to
// empty it or ids from an earlier test would be compared too.
std::vector<ULONG> helpPanels;

// Plays the part of the help window. A request for a panel is only noted, by the low word of mp1,
// and answered with 0, so nothing is displayed; other messages get the default handling.
MRESULT EXPENTRY HelpProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_DISPLAY_HELP) {
        helpPanels.push_back(SHORT1FROMMP(mp1));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The order matters: it is the order of the key table, and the hotkey test expects "0" as the
// first free Alt key and "1" as the first free Ctrl key once Ctrl+0 is taken.
const char kKeys[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Each test fills sd with entry(), then calls run() with a callback that reads and changes the
// pages while the dialog is open. The callback ends with ok(), cancel() or Escape so that the
// modal call can return, and after that the test checks what became of sd and of the keys table.
class Notebook : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Builds a table of free keys: the first 36 entries are Ctrl, the rest Alt, and i % 36
        // starts the characters again for the second group. So index 14 is Ctrl+E, index 36 is
        // Alt+0 and index 50 is Alt+E. KEYDATA{} leaves ulBound at 0, which means not reserved.
        for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++) {
            keys[i] = KEYDATA{};
            keys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
            keys[i].usCharacter = (UCHAR)kKeys[i % 36];
        }
        // The notebook reaches the table through this shared pointer, so reservations it makes
        // show up directly in the fixture's own array.
        HookParameters.pKeyData = keys;
        // Left and bottom are negative so that the position test can tell a value held at the
        // desktop's edge from one held at 0.
        HookParameters.lVirtualDesktopLeft = -1024;
        HookParameters.lVirtualDesktopRight = 2048;
        HookParameters.lVirtualDesktopBottom = -768;
        HookParameters.lVirtualDesktopTop = 1536;
        helpPanels.clear();
        WinRegisterClass(hab, "NotebookTestHelp", HelpProc, 0, 0);
        // A child of HWND_OBJECT takes messages but never appears on the screen, so it cannot
        // disturb focus or the snapshots.
        hwndHelp = WinCreateWindow(HWND_OBJECT, "NotebookTestHelp", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 1,
                                   nullptr, nullptr);
        HookParameters.hwndHelp = hwndHelp;
        // Leaves both settings pointers null, so the free() calls in TearDown and at the top of
        // the case loops do no harm before the first entry().
        std::memset(&sd, 0, sizeof(sd));
    }
    void TearDown() override
    {
        // After OK these pointers may hold texts that the notebook put there, not the ones from
        // entry(). They are released the same way, so whatever is stored in the record has to come
        // from the C heap.
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        WinDestroyWindow(hwndHelp);
        // The base fixture goes last, so the help window is destroyed while the base setup still
        // stands.
        Fixture::TearDown();
    }

    // A record as the menu setup dialog hands it over: heap settings texts.
    void entry(const char *title, const char *name, USHORT type, const char *dos = "", const char *env = "")
    {
        // This drops the two text pointers without releasing them. A test that calls entry() more
        // than once must free both texts first, as the case loops do.
        std::memset(&sd, 0, sizeof(sd));
        CopyText((PCHAR)sd.PgmTitle, title, sizeof(sd.PgmTitle));
        CopyText((PCHAR)sd.PgmName, name, sizeof(sd.PgmName));
        sd.PgmDosSettings = strdup(dos);
        sd.PgmEnvironment = strdup(env);
        sd.SessionType = type;
        // With KeyData left at 0 the record has no hotkey. Starting from KC_CTRL and not from 0
        // lets the first test see that OK clears the modifier as well.
        sd.KeyControl = KC_CTRL;
        sd.WindowControl = SWP_RESTORE;
        // PgmControl stays 0, so these values are present but not in force: the position fields
        // show them disabled until a test sets SSF_CONTROL_SETPOS.
        sd.InitXPos = 150;
        sd.InitYPos = 105;
        sd.InitXSize = 700;
        sd.InitYSize = 490;
        // The address is the record's identity in the hotkey table: a key whose pMenuData is &node
        // belongs to this entry.
        sd.pMenuData = &node;
    }

    // Runs dialog 400; fn sees it once its pages are filled.
    ULONG run(std::function<void(HWND)> fn)
    {
        // The handler has to be in place before ProgramInstallation is called, since that call
        // returns only after the dialog has closed. fn is captured by copy so that the handler
        // does not depend on the parameter of run().
        responder.onDialog(IDD_PROGRAMINSTALLATION, [&, fn](HWND dlg) {
            os2test::pumpMessages();
            fn(dlg);
        });
        return ProgramInstallation(HWND_DESKTOP, &sd);
    }

    // Finds a page's window by stepping from the first major page, index times, without bringing
    // it to the top. The index counts from 0: application, session, style, hotkey, priority,
    // environment. So page(dlg, 3) is the hotkey page. An index past the last page is not checked.
    static HWND page(HWND dlg, int index)
    {
        HWND book = WinWindowFromID(dlg, IDNB_PROGRAM);
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
        for (int i = 0; i < index; i++)
            id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
        return (HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID));
    }
    // The same walk as page(), but the page really comes to the top. Snapshots and help need this,
    // because both depend on which page is showing; reading or setting a control does not.
    static void turnTo(HWND dlg, int index)
    {
        HWND book = WinWindowFromID(dlg, IDNB_PROGRAM);
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
        for (int i = 0; i < index; i++)
            id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID);
        os2test::pumpMessages();
    }
    // Returns at most 599 characters. The buffer starts empty, so a window without text gives "".
    // For the hotkey combo box this is the text of its entry field, not of the list.
    static std::string text(HWND pg, ULONG id)
    {
        CHAR sz[600] = "";
        WinQueryWindowText(WinWindowFromID(pg, id), sizeof(sz), sz);
        return sz;
    }
    static void setText(HWND pg, ULONG id, const char *s) { WinSetWindowText(WinWindowFromID(pg, id), s); }
    static bool checked(HWND pg, ULONG id)
    {
        // A state other than 0 counts as checked.
        return SHORT1FROMMR(WinSendDlgItemMsg(pg, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
    }
    // Shown by its own style: pages not on top are hidden as a whole.
    static bool visible(HWND pg, ULONG id)
    {
        return (WinQueryWindowULong(WinWindowFromID(pg, id), QWL_STYLE) & WS_VISIBLE) != 0;
    }
    static bool enabled(HWND pg, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(pg, id)); }
    // A click on a button as the user makes it.
    static void click(HWND pg, ULONG id)
    {
        // The click itself is sent, but a push button posts its WM_COMMAND to the owner. Without
        // the pump the caller would read the pages before the command had been carried out. A
        // dialog opened by the command also runs inside this pump.
        WinSendDlgItemMsg(pg, id, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        os2test::pumpMessages();
    }
    // Posted and not sent, so the callback can finish before the dialog handles it. Calls that
    // pump messages belong before it; after it they could close the dialog while its pages are
    // still being read.
    static void ok(HWND dlg) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); }
    static void cancel(HWND dlg)
    {
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    // Reads the rows in list order, each cut at 99 characters. It serves list boxes and the combo
    // box alike, and an index in the result is also the index to use with LM_SELECTITEM.
    static std::vector<std::string> items(HWND pg, ULONG id)
    {
        std::vector<std::string> v;
        LONG n = LONGFROMMR(WinSendDlgItemMsg(pg, id, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        for (LONG i = 0; i < n; i++) {
            CHAR sz[100] = "";
            WinSendDlgItemMsg(pg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(sz)), MPFROMP(sz));
            v.push_back(sz);
        }
        return v;
    }
    // Returns a reference, so tests can both reserve a key and look at it later. Ask only for
    // KC_CTRL or KC_ALT with a digit or capital letter: a pair that is not in the table yields the
    // first entry, not an error.
    KEYDATA &key(USHORT mod, char c)
    {
        for (KEYDATA &k : keys)
            if (k.usFlags == mod && k.usCharacter == (UCHAR)c)
                return k;
        return keys[0];
    }

    KEYDATA keys[ZEQ_KEYCOUNT];
    // Only the addresses of these two are used: node is the owner being edited, other is some
    // different entry whose keys must be left alone.
    MENUDATA node{};
    MENUDATA other{};
    SESSIONDATA sd;
    HWND hwndHelp = NULLHANDLE;
};

TEST_F(Notebook, NewEntryShowsDefaultsAndOkStoresEveryPage)
{
    // The DOS settings are empty, to bring out the defaults, and the environment ends in three
    // line ends, to show that OK trims them to one.
    entry("~Editor", "C:\\APPS\\EDIT.EXE", PROG_PM, "", "PATH=C:\\BIN\r\n\r\n\r\n");
    std::string title;
    std::vector<std::string> dosShown;
    ULONG ul = run([&](HWND dlg) {
        CHAR sz[80] = "";
        WinQueryWindowText(dlg, sizeof(sz), sz);
        title = sz;
        HWND p1 = page(dlg, 0);
        dosShown.push_back(text(p1, IDML_DOSSETTINGS));
        EXPECT_EQ(text(p1, IDEF_PGMTITLE), "~Editor");
        EXPECT_EQ(text(p1, IDEF_PGMNAME), "C:\\APPS\\EDIT.EXE");
        // A PM program: no DOS settings (the text behind shows), environment editable.
        EXPECT_FALSE(visible(p1, IDML_DOSSETTINGS));
        EXPECT_TRUE(visible(p1, IDST_NODOSSETTINGS));
        // The environment page is the counterpart of the DOS settings field: the DOS window type
        // in a later test turns both round.
        EXPECT_TRUE(visible(page(dlg, 5), IDML_ENVIRONMENT));
        EXPECT_TRUE(checked(page(dlg, 1), IDRB_PM));
        EXPECT_EQ(text(page(dlg, 2), IDEF_XSIZE), "700");
        EXPECT_FALSE(enabled(page(dlg, 2), IDEF_XPOS));    // "Enable" off
        EXPECT_TRUE(checked(page(dlg, 4), IDRB_PRTYNOCHANGE));
        EXPECT_EQ(text(page(dlg, 4), IDEF_PRTYDELTA), "0");
        static const char *const shots[] = {"proginst_application", "proginst_session", "proginst_style",
                                            "proginst_hotkey", "proginst_priority", "proginst_environment"};
        // The page is turned and painted before each snapshot, since the picture is taken from
        // what the window shows. A snapshot that yields an empty result fails the test.
        for (int i = 0; i < 6; i++) {
            turnTo(dlg, i);
            WinUpdateWindow(dlg);
            EXPECT_FALSE(os2test::snapshotWindow(dlg, shots[i]).empty());
        }
        ok(dlg);
    });
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_EQ(title, "Zeq - Vantrel (Program Installation)");
    // Shows that the callback ran exactly once, and guards the access to dosShown[0] below.
    ASSERT_EQ(dosShown.size(), 1u);
    EXPECT_EQ(dosShown[0], "IDLE_SECONDS=5\r\nIDLE_SENSITIVITY=100\r\n");
    // The field was hidden for this PM program, yet its default lines are stored: hiding it does
    // not clear it. Compare the directory and inputs fields, which a Workplace object empties.
    EXPECT_STREQ(sd.PgmDosSettings, "IDLE_SECONDS=5\r\nIDLE_SENSITIVITY=100\r\n");
    EXPECT_STREQ(sd.PgmEnvironment, "PATH=C:\\BIN\r\n");
    EXPECT_STREQ((PCSZ)sd.WindowTitle, "Editor");             // the title without "~"
    EXPECT_EQ(sd.SessionType, PROG_PM);
    EXPECT_EQ(sd.WindowControl, (ULONG)SWP_RESTORE);
    EXPECT_EQ(sd.KeyControl, 0);                               // no hotkey enabled
    EXPECT_EQ(sd.KeyData, 0);
}

// Each text is put into both settings fields and must come back under the same rule: surplus line
// ends go, a missing one is added, but a text that is empty or made only of line ends is stored as
// "" and not as a lone line end. The empty case also shows that OK does not bring back the default
// DOS lines seen when the notebook opens.
TEST_F(Notebook, SettingsTextsEndInExactlyOneLineEnd)
{
    struct Case { const char *typed; const char *stored; } cases[] = {
        {"A=1\r\nB=2\r\n\r\n\r\n", "A=1\r\nB=2\r\n"},
        {"A=1", "A=1\r\n"},
        {"\r\n\r\n\r\n", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        // The record still owns the texts of the pass before, and entry() would lose them.
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry("Shell", "C:\\CMD.EXE", PROG_WINDOWABLEVIO);
        ULONG ul = run([&](HWND dlg) {
            setText(page(dlg, 5), IDML_ENVIRONMENT, c.typed);
            setText(page(dlg, 0), IDML_DOSSETTINGS, c.typed);
            ok(dlg);
        });
        EXPECT_EQ(ul, (ULONG)DID_OK);
        EXPECT_STREQ(sd.PgmEnvironment, c.stored) << c.typed;
        EXPECT_STREQ(sd.PgmDosSettings, c.stored) << c.typed;
    }
}

// Starts from a PM program with every affected value away from its default, then clicks two
// session types in turn. Because the values start out set, the checks can tell a field that was
// reset from one that never held anything.
TEST_F(Notebook, SessionTypeButtonsApplyTheEnablingRules)
{
    entry("Tool", "C:\\TOOL.EXE", PROG_PM);
    CopyText((PCHAR)sd.PgmDirectory, "C:\\WORK", sizeof(sd.PgmDirectory));
    CopyText((PCHAR)sd.PgmInputs, "-v", sizeof(sd.PgmInputs));
    sd.PgmControl = SSF_CONTROL_MAXIMIZE | SSF_CONTROL_SETPOS;
    // Class 2 is the one the "regular" button stands for, as the first check in the callback
    // confirms.
    sd.PriorityClass = 2;
    sd.PriorityDelta = 12;
    ULONG ul = run([&](HWND dlg) {
        HWND p1 = page(dlg, 0), p2 = page(dlg, 1), p3 = page(dlg, 2), p5 = page(dlg, 4);
        EXPECT_TRUE(checked(p5, IDRB_PRTYREGULAR));
        EXPECT_EQ(text(p5, IDEF_PRTYDELTA), "12");
        EXPECT_TRUE(enabled(p3, IDEF_XPOS));
        EXPECT_FALSE(enabled(p2, IDRB_ENHANCEDMODE));         // WIN-OS2 group off

        // A DOS window swaps the two settings fields and resets the priority to "no change" with
        // delta 0. The entry field and the slider are checked separately because they are two
        // controls that must agree.
        click(p2, IDRB_DOSWINDOW);
        EXPECT_TRUE(visible(p1, IDML_DOSSETTINGS));
        EXPECT_FALSE(visible(page(dlg, 5), IDML_ENVIRONMENT));
        EXPECT_TRUE(visible(page(dlg, 5), IDST_NOENVIRONMENT));
        EXPECT_TRUE(checked(p5, IDRB_PRTYNOCHANGE));
        EXPECT_FALSE(checked(p5, IDRB_PRTYREGULAR));
        EXPECT_EQ(text(p5, IDEF_PRTYDELTA), "0");
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(p5, IDSB_PRTYDELTA, SBM_QUERYPOS, MPVOID, MPVOID)), 0);
        EXPECT_FALSE(enabled(p5, IDRB_PRTYREGULAR));
        EXPECT_TRUE(enabled(p5, IDRB_PRTYNOCHANGE));          // never disabled

        // The object type does more than hide the directory and the inputs: it empties them, so
        // "C:\\WORK" and "-v" cannot be stored by OK. It also goes back to the restored style with
        // no set position.
        click(p2, IDRB_WPSOBJECT);
        EXPECT_FALSE(visible(p1, IDEF_PGMDIRECTORY));
        EXPECT_FALSE(visible(p1, IDEF_PGMINPUTS));
        EXPECT_EQ(text(p1, IDEF_PGMDIRECTORY), "");
        EXPECT_EQ(text(p1, IDEF_PGMINPUTS), "");
        EXPECT_TRUE(checked(p3, IDRB_RESTORED));
        EXPECT_FALSE(checked(p3, IDCB_SETPOS));
        EXPECT_FALSE(enabled(p3, IDRB_MAXIMIZED));
        ok(dlg);
    });
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_EQ(sd.SessionType, PROG_WPSOBJECT);
    EXPECT_STREQ((PCSZ)sd.PgmDirectory, "");
    EXPECT_STREQ((PCSZ)sd.PgmInputs, "");
    // Only the two bits set at the start are tested; the expectation says nothing about other bits
    // of PgmControl.
    EXPECT_EQ(sd.PgmControl & (SSF_CONTROL_MAXIMIZE | SSF_CONTROL_SETPOS), 0);
    EXPECT_EQ(sd.PriorityClass, 0);
    EXPECT_EQ(sd.PriorityDelta, 0);
}

// A WIN-OS/2 type is made from two choices, the mode and the separate session box. Enhanced mode
// gives PROG_31_ENH with the box on and PROG_31_ENHSEAMLESSCOMMON with it off; standard mode has a
// pair of its own. When the result is one of the common types the path is cut from the name, so
// "C:\\WIN\\SOL.EXE" becomes "SOL.EXE"; otherwise it stays whole.
TEST_F(Notebook, WinOs2TypesFollowModeAndSeparateSession)
{
    struct Case { USHORT in; ULONG mode; bool separate; USHORT out; const char *name; } cases[] = {
        {PROG_31_ENH, IDRB_ENHANCEDMODE, false, PROG_31_ENHSEAMLESSCOMMON, "SOL.EXE"},
        {PROG_31_ENHSEAMLESSCOMMON, IDRB_ENHANCEDMODE, true, PROG_31_ENH, "C:\\WIN\\SOL.EXE"},
        {PROG_WINDOW_PROT, IDRB_STANDARDMODE, false, PROG_31_STDSEAMLESSCOMMON, "SOL.EXE"},
        {PROG_31_STDSEAMLESSCOMMON, IDRB_STANDARDMODE, true, PROG_WINDOW_PROT, "C:\\WIN\\SOL.EXE"},
        {PROG_WINDOW_REAL, IDRB_REALMODE, false, PROG_WINDOW_REAL, "C:\\WIN\\SOL.EXE"},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry("Solitaire", "C:\\WIN\\SOL.EXE", c.in);
        // Carried out of the callback so that a failure can be reported with the type of its case.
        bool shownChecked = false, shownMode = false;
        ULONG ul = run([&](HWND dlg) {
            HWND p2 = page(dlg, 1);
            shownChecked = checked(p2, IDRB_WINOS2);
            shownMode = checked(p2, c.mode);
            EXPECT_TRUE(enabled(p2, IDCB_SEPARATESESSION));
            // A click toggles the box, so it is made only if the box differs from what the case
            // asks for. That way the table states the wanted end state, whatever the notebook
            // showed at first.
            if (checked(p2, IDCB_SEPARATESESSION) != c.separate)
                click(p2, IDCB_SEPARATESESSION);
            ok(dlg);
        });
        EXPECT_EQ(ul, (ULONG)DID_OK);
        EXPECT_TRUE(shownChecked) << c.in;
        EXPECT_TRUE(shownMode) << c.in;
        EXPECT_EQ(sd.SessionType, c.out) << c.in;
        EXPECT_STREQ((PCSZ)sd.PgmName, c.name) << c.in;
    }
}

TEST_F(Notebook, PositionsAreHeldToTheVirtualDesktopAndSizesArePositive)
{
    // The first four values are typed, the last four are what OK stores. Blanks in front are
    // skipped and text that is no number counts as 0. "-5000" is raised to the left edge, -1024,
    // and "5000" comes back as 2048. Sizes lose their sign, so "-300" gives 300, and "99999" is
    // held to 32767, the most a SHORT can carry.
    struct Case { const char *x, *y, *cx, *cy; SHORT ox, oy, ocx, ocy; } cases[] = {
        {"-5000", "  -10", "-300", "200", -1024, -10, 300, 200},
        {"3000", "3072", "640", "-480", 3000, 3072, 640, 480},
        {"5000", "9999", "99999", "0", 2048, 1536, 32767, 0},
        {"abc", "", " 12", "+7", 0, 0, 12, 7},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry("Clock", "C:\\CLOCK.EXE", PROG_PM);
        // Turns the position group on from the start; the last check makes sure that OK keeps the
        // bit.
        sd.PgmControl = SSF_CONTROL_SETPOS;
        run([&](HWND dlg) {
            HWND p3 = page(dlg, 2);
            setText(p3, IDEF_XPOS, c.x);
            setText(p3, IDEF_YPOS, c.y);
            setText(p3, IDEF_XSIZE, c.cx);
            setText(p3, IDEF_YSIZE, c.cy);
            ok(dlg);
        });
        EXPECT_EQ(sd.InitXPos, c.ox) << c.x;
        EXPECT_EQ(sd.InitYPos, c.oy) << c.y;
        EXPECT_EQ(sd.InitXSize, c.ocx) << c.cx;
        EXPECT_EQ(sd.InitYSize, c.ocy) << c.cy;
        EXPECT_EQ(sd.PgmControl & SSF_CONTROL_SETPOS, SSF_CONTROL_SETPOS);
    }
}

TEST_F(Notebook, HotkeyListOffersFreeKeysAndCancelGivesTheKeyBack)
{
    // The entry holds Ctrl+E; another entry holds Ctrl+0 and Alt+E.
    entry("Editor", "C:\\EDIT.EXE", PROG_PM);
    sd.KeyData = 'E';
    // The 1 marks the key as reserved and the pointer names its owner. The record's KeyData and
    // this table entry have to agree, or the notebook would start from a key that is not its own.
    key(KC_CTRL, 'E') = KEYDATA{KC_CTRL, 'E', 0, 1, &node};
    key(KC_CTRL, '0') = KEYDATA{KC_CTRL, '0', 0, 1, &other};
    key(KC_ALT, 'E') = KEYDATA{KC_ALT, 'E', 0, 1, &other};
    std::vector<std::string> ctrlList, altList;
    std::string ctrlText, altText;
    bool releasedWhileOpen = false;
    ULONG ul = run([&](HWND dlg) {
        HWND p4 = page(dlg, 3);
        EXPECT_TRUE(checked(p4, IDCB_ENABLEHOTKEY));
        EXPECT_TRUE(checked(p4, IDRB_CTRLKEY));
        ctrlList = items(p4, IDCO_HOTKEY);
        ctrlText = text(p4, IDCO_HOTKEY);
        // While the notebook is open its own key counts as free. That is why "E" is still offered
        // in the Ctrl list although it was reserved when the dialog started.
        releasedWhileOpen = key(KC_CTRL, 'E').ulBound == 0;
        // Changing the modifier builds the list again from the other half of the table, so list
        // and text have to be read once more.
        click(p4, IDRB_ALTKEY);
        altList = items(p4, IDCO_HOTKEY);
        altText = text(p4, IDCO_HOTKEY);
        // Back to Ctrl before leaving, so Cancel is tried after the choice has been moved about
        // and not on an untouched page.
        click(p4, IDRB_CTRLKEY);
        cancel(dlg);
    });
    EXPECT_EQ(ul, (ULONG)DID_CANCEL);
    EXPECT_TRUE(releasedWhileOpen);
    EXPECT_EQ(ctrlText, "E");
    // 36 Ctrl keys less the one held by the other entry. An exact count is needed because "1" and
    // "E" are looked up below.
    ASSERT_EQ(ctrlList.size(), 35u);                          // all Ctrl keys but Ctrl+0
    EXPECT_EQ(ctrlList.front(), "1");
    EXPECT_NE(std::find(ctrlList.begin(), ctrlList.end(), "E"), ctrlList.end());
    EXPECT_EQ(altList.size(), 35u);                           // Alt+E is the other entry's
    EXPECT_EQ(std::find(altList.begin(), altList.end(), "E"), altList.end());
    // The letter E cannot be carried over, since Alt+E belongs to the other entry, so the first
    // free key is shown instead.
    EXPECT_EQ(altText, "0");
    // After: the entry's own key is reserved again, the other entry's keys untouched.
    EXPECT_EQ(key(KC_CTRL, 'E').ulBound, 1u);
    EXPECT_EQ(key(KC_CTRL, 'E').pMenuData, &node);
    EXPECT_EQ(key(KC_ALT, 'E').pMenuData, &other);
    EXPECT_EQ(key(KC_CTRL, '0').pMenuData, &other);
    // Counts the reservations over the whole table. Three is right: Ctrl+E, Ctrl+0 and Alt+E. A
    // fourth would mean that the visit to the Alt list had left a key reserved.
    int bound = 0;
    for (const KEYDATA &k : keys)
        bound += k.ulBound;
    EXPECT_EQ(bound, 3);
}

// The counterpart of the Cancel test: here the new choice is kept, so the old key must stay free
// and the new one must carry this entry's address.
TEST_F(Notebook, OkReservesTheChosenKeyAndReleasesTheOldOne)
{
    entry("Editor", "C:\\EDIT.EXE", PROG_PM);
    sd.KeyData = 'E';
    key(KC_CTRL, 'E') = KEYDATA{KC_CTRL, 'E', 0, 1, &node};
    ULONG ul = run([&](HWND dlg) {
        HWND p4 = page(dlg, 3);
        // Has to come before the search, because the list is filled for the modifier that is
        // checked.
        click(p4, IDRB_ALTKEY);
        HWND combo = WinWindowFromID(p4, IDCO_HOTKEY);
        // The position of "Q" depends on which keys are free, so it is looked up and not written
        // as a fixed index.
        LONG i = LONGFROMMR(WinSendMsg(combo, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST),
                                       MPFROMP("Q")));
        WinSendMsg(combo, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
        click(p4, IDRB_HKMAXIMIZED);
        click(p4, IDCB_KEEPONDESKTOP);
        ok(dlg);
    });
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_EQ(sd.KeyControl, KC_ALT);
    EXPECT_EQ(sd.KeyData, 'Q');
    EXPECT_EQ(key(KC_CTRL, 'E').ulBound, 0u);
    EXPECT_EQ(key(KC_ALT, 'Q').ulBound, 1u);
    EXPECT_EQ(key(KC_ALT, 'Q').pMenuData, &node);
    // The size button and the "keep on desktop" box end up in one value: the button gives
    // SWP_MAXIMIZE and the box adds WC_NOMOVE.
    EXPECT_EQ(sd.WindowControl, (ULONG)(SWP_MAXIMIZE | WC_NOMOVE));
}

TEST_F(Notebook, WindowListShowsOnlyJumpableWindowsAndCopiesTheTitle)
{
    struct Sw { const char *title; ULONG jump; } sws[] = {
        {"Editor - notes.txt", SWL_JUMPABLE}, {"Hidden helper", SWL_NOTJUMPABLE}, {"Terminal", SWL_JUMPABLE}};
    // Switch list entries belong to the system and not to the notebook, so the handles are kept to
    // take the entries out again before the results are checked.
    std::vector<HSWITCH> made;
    for (const Sw &s : sws) {
        SWCNTRL sw{};
        sw.fbJump = s.jump;
        sw.uchVisibility = SWL_VISIBLE;
        CopyText(sw.szSwtitle, s.title, sizeof(sw.szSwtitle));
        made.push_back(WinAddSwitchEntry(&sw));
    }
    entry("Editor", "C:\\EDIT.EXE", PROG_PM);
    std::vector<std::string> list;
    ULONG ul = run([&](HWND dlg) {
        HWND p4 = page(dlg, 3);
        list = items(p4, IDLB_WINDOWLIST);
        // The list may hold other windows of the session too, so the row is found by its title.
        // For the same reason the checks below look for titles and not for a row count.
        LONG i = (LONG)std::distance(list.begin(), std::find(list.begin(), list.end(), "Terminal"));
        WinSendDlgItemMsg(p4, IDLB_WINDOWLIST, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
        // Selecting a row by message is not the same as choosing it. This passes the page the
        // notification that a list box gives when a row is entered, as by a double click.
        WinSendMsg(p4, WM_CONTROL, MPFROM2SHORT(IDLB_WINDOWLIST, LN_ENTER),
                   MPFROMHWND(WinWindowFromID(p4, IDLB_WINDOWLIST)));
        ok(dlg);
    });
    for (HSWITCH h : made)
        WinRemoveSwitchEntry(h);
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_NE(std::find(list.begin(), list.end(), "Editor - notes.txt"), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), "Terminal"), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), "Hidden helper"), list.end());
    // The chosen window's title replaces the one that would otherwise be taken from the program
    // title, "Editor".
    EXPECT_STREQ((PCSZ)sd.WindowTitle, "Terminal");
}

TEST_F(Notebook, HelpShowsTheTopPageAndEscapeInAPageCancels)
{
    entry("Editor", "C:\\EDIT.EXE", PROG_PM);
    sd.KeyData = 'E';
    key(KC_CTRL, 'E') = KEYDATA{KC_CTRL, 'E', 0, 1, &node};
    ULONG ul = run([&](HWND dlg) {
        // The first request is made with the application page on top, the second after turning to
        // the priority page. Both go to the dialog itself, so the panel has to be chosen by the
        // top page.
        WinSendMsg(dlg, WM_HELP, MPVOID, MPVOID);
        turnTo(dlg, 4);
        WinSendMsg(dlg, WM_HELP, MPVOID, MPVOID);
        HWND p5 = page(dlg, 4);
        // The focus is set on a button inside the page, so Escape arrives there first and has to
        // find its way from the page to the dialog.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(p5, IDRB_PRTYNOCHANGE));
        os2test::key(VK_ESC, 0);
    });
    EXPECT_EQ(ul, (ULONG)DID_CANCEL);
    EXPECT_EQ(helpPanels, (std::vector<ULONG>{IDD_PIAPPLICATION, IDD_PIPRIORITY}));
    // Escape must give back the hotkey just as the Cancel button does: the key was set free when
    // the notebook opened.
    EXPECT_EQ(key(KC_CTRL, 'E').ulBound, 1u);
    EXPECT_EQ(key(KC_CTRL, 'E').pMenuData, &node);
}

TEST_F(Notebook, PriorityClassOutOfRangeShowsNoChangeAndTheSliderHoldsItsRange)
{
    entry("Server", "C:\\SRV.EXE", PROG_WINDOWABLEVIO);
    // There is no button for class 9. The page falls back to "no change" and OK stores 0, while
    // the delta of 5 is kept.
    sd.PriorityClass = 9;
    sd.PriorityDelta = 5;
    ULONG ul = run([&](HWND dlg) {
        HWND p5 = page(dlg, 4);
        EXPECT_TRUE(checked(p5, IDRB_PRTYNOCHANGE));
        EXPECT_EQ(text(p5, IDEF_PRTYDELTA), "5");
        HWND sb = WinWindowFromID(p5, IDSB_PRTYDELTA);
        // Each step works on the result of the one before. A page is 10, so 5 goes to 15, to 25,
        // and then to 31 because 35 is past the end. A line is 1: 31 stays and then drops to 30.
        // After tracking to 3, a page left would give -7 and is held at 0. The pos value counts
        // only for the two slider commands.
        struct Step { USHORT cmd; SHORT pos; const char *shown; } steps[] = {
            {SB_PAGERIGHT, 0, "15"}, {SB_PAGERIGHT, 0, "25"}, {SB_PAGERIGHT, 0, "31"}, {SB_LINERIGHT, 0, "31"},
            {SB_LINELEFT, 0, "30"}, {SB_SLIDERTRACK, 3, "3"}, {SB_PAGELEFT, 0, "0"}, {SB_SLIDERPOSITION, 17, "17"},
        };
        for (const Step &s : steps) {
            WinSendMsg(p5, WM_HSCROLL, MPFROMSHORT(IDSB_PRTYDELTA), MPFROM2SHORT(s.pos, s.cmd));
            EXPECT_EQ(text(p5, IDEF_PRTYDELTA), s.shown);
            // The field and the slider are compared with the same text, so neither can run ahead
            // of the other.
            EXPECT_EQ(std::to_string(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, MPVOID, MPVOID))), s.shown);
        }
        ok(dlg);
    });
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_EQ(sd.PriorityClass, 0);
    EXPECT_EQ(sd.PriorityDelta, 17);
}

// The DOS settings button hands the settings of 408 to PMVDMP's entry 11
// and puts its answer back as text.
TEST_F(Notebook, DosSettingsDialogEditsTheListAndCancelLeavesTheText)
{
    // The order is mixed on purpose, with a setting of the user's own in the middle and two
    // devices joined by "*". Accepting returns the lines in the dialog's order, own setting last,
    // with EMS_MEMORY_LIMIT added. Cancel must return this very text, order included.
    const char *before = "DOS_FILES=40\r\nMY_OWN=x\r\nDOS_DEVICE=C:\\A.SYS*C:\\B.SYS\r\n";
    struct Case { bool accept; const char *after; } cases[] = {
        {true, "DOS_DEVICE=C:\\A.SYS*C:\\B.SYS\r\nDOS_FILES=40\r\nEMS_MEMORY_LIMIT=4096\r\nMY_OWN=x\r\n"},
        {false, before},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry("Game", "C:\\GAME.EXE", PROG_WINDOWEDVDM, before);
        std::vector<std::string> rows;
        std::string device, description;
        // Registered before run(), since this second dialog opens from a click made inside the
        // notebook's callback.
        responder.onDialog(1100, [&](HWND vdm) {
            CHAR sz[64] = "";
            WinQueryWindowText(vdm, sizeof(sz), sz);
            EXPECT_STREQ(sz, "DOS Settings");
            rows = items(vdm, 1101);
            // Selects a setting by name and lets the messages run, so that the value and
            // description fields belong to the new row when they are read.
            auto select = [&](const char *name) {
                LONG i = (LONG)std::distance(rows.begin(), std::find(rows.begin(), rows.end(), name));
                WinSendDlgItemMsg(vdm, 1101, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
                os2test::pumpMessages();
            };
            select("DOS_DEVICE");
            device = text(vdm, 1103);
            select("EMS_MEMORY_LIMIT");
            description = text(vdm, 1102);
            setText(vdm, 1103, "4096");
            // Leaves the row whose value was just typed. The 4096 in the expected text shows that
            // the value survives the change of row.
            select("MY_OWN");
            WinUpdateWindow(vdm);
            // Only one pass takes pictures, so the second does not write the same names again.
            if (c.accept) {
                EXPECT_FALSE(os2test::snapshotWindow(vdm, "pmvdmp_dos_settings").empty());
            }
            WinPostMsg(vdm, WM_COMMAND, MPFROMSHORT(c.accept ? DID_OK : DID_CANCEL), MPVOID);
        });
        std::string shown;
        ULONG ul = run([&](HWND dlg) {
            if (c.accept) {
                WinUpdateWindow(dlg);
                EXPECT_FALSE(os2test::snapshotWindow(dlg, "proginst_application_dos").empty());
            }
            // The settings dialog opens and closes within this call, so the text on the next line
            // is already its answer.
            click(page(dlg, 0), IDPB_DOSSETTINGS);
            shown = text(page(dlg, 0), IDML_DOSSETTINGS);
            ok(dlg);
        });
        EXPECT_EQ(ul, (ULONG)DID_OK);
        EXPECT_EQ(shown, c.after);
        EXPECT_STREQ(sd.PgmDosSettings, c.after);
        // A fatal check, because front() and back() below need rows to be there.
        ASSERT_GE(rows.size(), 19u);
        EXPECT_EQ(rows.front(), "DOS_AUTOEXEC");                 // the known settings first
        EXPECT_EQ(rows.back(), "MY_OWN");                        // then the list's own
        EXPECT_EQ(device, "C:\\A.SYS\r\nC:\\B.SYS");          // one line per device
        EXPECT_NE(description, "");
        EXPECT_TRUE(responder.boxes().empty());
    }
}

TEST_F(Notebook, DosSettingsWithoutTheEntryExplainsAndLeavesTheText)
{
    // A PMVDMP without entry 11 in the current directory is found first.
    char tmpl[] = "/tmp/zeqvdmXXXXXX";
    // A directory of its own keeps the substitute module away from the real one that the other
    // tests load.
    std::string dir = mkdtemp(tmpl);
    std::string cmd = "cp '" + std::string(ZEQ_TEST_BIN_DIR) + "/helpers/zeqtestmod.so' '" + dir + "/pmvdmp.so'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    char cwd[4096];
    // The old directory is noted before the change, so that it can be restored by its full path.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    entry("Game", "C:\\GAME.EXE", PROG_WINDOWEDVDM, "DOS_FILES=40\r\n");
    // The answer has to be waiting before the click, since the message box comes up while the
    // click is being handled.
    responder.answerBox(3103, MBID_OK);
    std::string shown;
    run([&](HWND dlg) {
        click(page(dlg, 0), IDPB_DOSSETTINGS);
        shown = text(page(dlg, 0), IDML_DOSSETTINGS);
        ok(dlg);
    });
    // Restored before the fatal check below. Leaving the test early would otherwise keep the
    // process in the temporary directory, which is removed on the next line.
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].id, 3103u);
    EXPECT_EQ(responder.boxes()[0].style, (ULONG)(MB_OK | MB_INFORMATION | MB_MOVEABLE));
    EXPECT_NE(responder.boxes()[0].text.find("Can't load VDM support from PMVDMP.DLL."), std::string::npos);
    EXPECT_EQ(shown, "DOS_FILES=40\r\n");
    EXPECT_STREQ(sd.PgmDosSettings, "DOS_FILES=40\r\n");
}

// DetectProgram on page 1 as the file search and drops call it, on real
// and crafted files of the scratch drives.
TEST_F(Notebook, DetectProgramFillsThePageFromTheFile)
{
    const std::string &r = root();
    for (const char *d : {"/c/TOOLS/MY APP", "/d/BATCH", "/c/DATA", "/c/EXECUTE", "/c/BIN", "/c/DOS"})
        mkdirs(r + d);
    std::ofstream(r + "/c/TOOLS/MY APP/RUN.CMD") << "@echo off\r\n";
    std::ofstream(r + "/d/BATCH/GO.BAT") << "@echo off\r\n";
    std::ofstream(r + "/c/EXECUTE/README.TXT") << "read me\n";
    // The smallest file that passes for a plain DOS program: 64 bytes that begin with "MZ". The
    // relocation table offset at 0x18 is 0x1c, below 0x40, and the zeros at the end leave no
    // offset to a newer header. The case for GAME.EXE therefore expects PROG_WINDOWEDVDM.
    std::string dos(0x40, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[0x18] = 0x1c;
    std::ofstream(r + "/c/DOS/GAME.EXE", std::ios::binary) << dos;
    // symlink() fails if the name exists, so a link left by another test is taken away first.
    unlink((r + "/c/BIN/xclock").c_str());
    ASSERT_EQ(symlink("/usr/bin/xclock", (r + "/c/BIN/xclock").c_str()), 0);
    // Points the search for desktop entries at a directory that is not created here, so programs
    // installed on the test machine cannot influence the type that is found.
    setenv("XDG_DATA_DIRS", (r + "/nodesktop").c_str(), 1);

    // A batch file leaves the name empty and goes into the inputs after "/c", with doubled quotes
    // if its path has a blank. The directory is the file's own, or empty for an object. The title
    // is taken from the file only if it was empty before, so "Go" stays. README.TXT is taken as a
    // program file of unknown kind and gives type 0.
    struct Case {
        const char *path; ULONG mode; const char *titleBefore;
        const char *title, *name, *inputs, *dir; USHORT type;
    } cases[] = {
        {"C:\\TOOLS\\MY APP\\RUN.CMD", DETECT_PROGRAM, "", "RUN.CMD", "",
         "/c \"\"C:\\TOOLS\\MY APP\\RUN.CMD\"\"", "C:\\TOOLS\\MY APP", PROG_WINDOWABLEVIO},
        {"D:\\BATCH\\GO.BAT", DETECT_PROGRAM, "Go", "Go", "", "/c D:\\BATCH\\GO.BAT", "D:\\BATCH", PROG_WINDOWEDVDM},
        {"C:\\DATA", DETECT_WPSOBJECT, "", "DATA", "C:\\DATA", "", "", PROG_WPSOBJECT},
        {"C:\\EXECUTE\\README.TXT", DETECT_PROGRAM, "Insert here please", "Insert here please",
         "C:\\EXECUTE\\README.TXT", "", "C:\\EXECUTE", 0},
        {"C:\\BIN\\xclock", DETECT_PROGRAM, "", "xclock", "C:\\BIN\\xclock", "", "C:\\BIN", PROG_PM},
        {"H:\\recordargs", DETECT_PROGRAM, "", "recordargs", "H:\\recordargs", "", "H:", PROG_WINDOWABLEVIO},
        {"C:\\DOS\\GAME.EXE", DETECT_PROGRAM, "", "GAME.EXE", "C:\\DOS\\GAME.EXE", "", "C:\\DOS", PROG_WINDOWEDVDM},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry(c.titleBefore, "", PROG_PM);
        // Old inputs that each case must replace, even where the new value is just "".
        CopyText((PCHAR)sd.PgmInputs, "-typed before", sizeof(sd.PgmInputs));
        ULONG ul = run([&](HWND dlg) {
            DetectProgram(page(dlg, 0), c.path, c.mode);
            ok(dlg);
        });
        EXPECT_EQ(ul, (ULONG)DID_OK);
        EXPECT_STREQ((PCSZ)sd.PgmTitle, c.title) << c.path;
        EXPECT_STREQ((PCSZ)sd.PgmName, c.name) << c.path;
        EXPECT_STREQ((PCSZ)sd.PgmInputs, c.inputs) << c.path;
        EXPECT_STREQ((PCSZ)sd.PgmDirectory, c.dir) << c.path;
        EXPECT_EQ(sd.SessionType, c.type) << c.path;
    }
    unsetenv("XDG_DATA_DIRS");
}

// "~Find Application..." through the file dialog: the new entry's
// placeholder title gives way to the file's name; Cancel changes nothing.
TEST_F(Notebook, FindApplicationUsesTheFileDialog)
{
    mkdirs(root() + "/c/TOOLS/MY APP");
    std::ofstream(root() + "/c/TOOLS/MY APP/RUN.CMD") << "@echo off\r\n";
    // In the second case the dialog is cancelled, and the title, inputs and type must be the ones
    // from entry().
    struct Case { bool choose; const char *title, *inputs; USHORT type; } cases[] = {
        {true, "RUN.CMD", "/c \"\"C:\\TOOLS\\MY APP\\RUN.CMD\"\"", PROG_WINDOWABLEVIO},
        {false, "Insert here please", "", PROG_PM},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        // DetectProgram on its own keeps this title, as the test above shows; only the way through
        // the button replaces it.
        entry("Insert here please", "", PROG_PM);
        std::string dlgTitle, initial;
        responder.onDialog(DID_FILE_DIALOG, [&](HWND fdlg) {
            CHAR sz[80] = "";
            WinQueryWindowText(fdlg, sizeof(sz), sz);
            dlgTitle = sz;
            // The drive shown before anything is typed. It is read first, because entering a full
            // path could change it.
            initial = text(fdlg, DID_DRIVE_CB);
            if (c.choose) {
                setText(fdlg, DID_FILENAME_ED, "C:\\TOOLS\\MY APP\\RUN.CMD");
                WinPostMsg(fdlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            } else {
                WinPostMsg(fdlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            }
        });
        run([&](HWND dlg) {
            click(page(dlg, 0), IDPB_FINDAPPLICATION);
            ok(dlg);
        });
        EXPECT_EQ(dlgTitle, "Zeq File Search");
        EXPECT_EQ(initial, "C:");
        EXPECT_STREQ((PCSZ)sd.PgmTitle, c.title);
        EXPECT_STREQ((PCSZ)sd.PgmInputs, c.inputs);
        EXPECT_EQ(sd.SessionType, c.type);
    }
}

// Drops on page 1: one file rendered as DRM_OS2FILE; the path decides
// between a program file and an object, and on Linux a file that reads as
// a program is a program file too.
TEST_F(Notebook, DropsOnPageOneTakeOneFileAndRefuseTheRest)
{
    const std::string &r = root();
    for (const char *d : {"/c/TOOLS/MY APP", "/d/BATCH", "/c/DATA", "/c/EXECUTE", "/c/BIN"})
        mkdirs(r + d);
    std::ofstream(r + "/c/TOOLS/MY APP/RUN.CMD") << "@echo off\r\n";
    std::ofstream(r + "/c/EXECUTE/README.TXT") << "read me\n";
    std::ofstream(r + "/c/DATA/notes.txt") << "notes\n";
    unlink((r + "/c/BIN/xclock").c_str());
    ASSERT_EQ(symlink("/usr/bin/xclock", (r + "/c/BIN/xclock").c_str()), 0);
    setenv("XDG_DATA_DIRS", (r + "/nodesktop").c_str(), 1);
    // 254 characters by itself; with "RUNME.EXE" the path comes to 263 and is past the limit of
    // 255.
    const std::string longDir = "C:\\" + std::string(250, 'L') + "\\";

    // Container and source name are kept apart, as a drag item carries them; the target joins them
    // to the full path.
    struct Item { const char *rmf; std::string container, source; };
    // reply is the answer expected while dragging; the rest is the record after the drop and OK.
    // Under C:\\DATA a text file becomes an object with no directory, under C:\\EXECUTE it is a
    // program file of type 0. The refused cases expect exactly the values that the record had
    // before.
    struct Case {
        std::vector<Item> items; const char *titleBefore;
        USHORT reply; const char *title, *name, *inputs, *dir; USHORT type;
    } cases[] = {
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\TOOLS\\MY APP\\", "RUN.CMD"}}, "", DOR_DROP, "RUN.CMD", "",
         "/c \"\"C:\\TOOLS\\MY APP\\RUN.CMD\"\"", "C:\\TOOLS\\MY APP", PROG_WINDOWABLEVIO},
        {{{"<DRM_OS2FILE,DRF_TEXT>", "D:\\BATCH\\", "GO.BAT"}}, "Insert here please", DOR_DROP,
         "Insert here please", "", "/c D:\\BATCH\\GO.BAT", "D:\\BATCH", PROG_WINDOWEDVDM},
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\", "DATA"}}, "", DOR_DROP, "DATA", "C:\\DATA", "", "", PROG_WPSOBJECT},
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\DATA\\", "notes.txt"}}, "", DOR_DROP, "notes.txt",
         "C:\\DATA\\notes.txt", "", "", PROG_WPSOBJECT},
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\EXECUTE\\", "README.TXT"}}, "", DOR_DROP, "README.TXT",
         "C:\\EXECUTE\\README.TXT", "", "C:\\EXECUTE", 0},
        {{{"(DRM_OS2FILE,DRM_PRINT)x(DRF_UNKNOWN)", "C:\\BIN\\", "xclock"}}, "", DOR_DROP, "xclock",
         "C:\\BIN\\xclock", "", "C:\\BIN", PROG_PM},
        // Refused: two items, another rendering, a path past 255 characters.
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\BIN\\", "xclock"}, {"<DRM_OS2FILE,DRF_UNKNOWN>", "C:\\", "DATA"}},
         "Old", DOR_NODROP, "Old", "C:\\OLD.EXE", "-keep", "C:\\", PROG_PM},
        {{{"<DRM_PRINT,DRF_UNKNOWN>", "C:\\BIN\\", "xclock"}}, "Old", DOR_NODROP, "Old", "C:\\OLD.EXE", "-keep",
         "C:\\", PROG_PM},
        {{{"<DRM_OS2FILE,DRF_BITMAP>", "C:\\BIN\\", "xclock"}}, "Old", DOR_NODROP, "Old", "C:\\OLD.EXE", "-keep",
         "C:\\", PROG_PM},
        {{{"<DRM_OS2FILE,DRF_UNKNOWN>", longDir, "RUNME.EXE"}}, "Old", DOR_NODROP, "Old", "C:\\OLD.EXE", "-keep",
         "C:\\", PROG_PM},
    };
    for (const Case &c : cases) {
        free(sd.PgmDosSettings);
        free(sd.PgmEnvironment);
        entry(c.titleBefore, "C:\\OLD.EXE", PROG_PM);
        CopyText((PCHAR)sd.PgmInputs, "-keep", sizeof(sd.PgmInputs));
        CopyText((PCHAR)sd.PgmDirectory, "C:\\", sizeof(sd.PgmDirectory));
        // A value that is neither of the expected replies, so a callback that stopped early cannot
        // pass for an answer.
        USHORT reply = 0xffff, other = 0xffff, onField = 0xffff;
        ULONG ul = run([&](HWND dlg) {
            PDRAGINFO p = DrgAllocDraginfo((ULONG)c.items.size());
            ASSERT_NE(p, nullptr);
            std::vector<HSTR> strings;
            // The drag items hold only string handles. Each one is noted here so that it can be
            // deleted when the drop is over.
            auto str = [&](PCSZ s) {
                strings.push_back(DrgAddStrHandle(s));
                return strings.back();
            };
            for (size_t i = 0; i < c.items.size(); i++) {
                DRAGITEM di{};
                di.hwndItem = dlg;
                di.hstrType = str(DRT_UNKNOWN);
                di.hstrRMF = str(c.items[i].rmf);
                di.hstrContainerName = str(c.items[i].container.c_str());
                di.hstrSourceName = str(c.items[i].source.c_str());
                di.fsSupportedOps = DO_COPYABLE;
                DrgSetDragitem(p, &di, sizeof di, (ULONG)i);
            }
            // Asks the page directly, with no mouse involved. The drop further down is sent
            // whatever the reply was, so the refused cases also prove that the drop itself changes
            // nothing.
            MRESULT mr = WinSendMsg(page(dlg, 0), DM_DRAGOVER, MPFROMP(p), MPFROM2SHORT(10, 10));
            reply = SHORT1FROMMR(mr);
            EXPECT_EQ(SHORT2FROMMR(mr), DO_UNKNOWN);
            // The same drag offered to the style page, to show that the answer belongs to page 1
            // and not to the notebook as a whole.
            other = SHORT1FROMMR(WinSendMsg(page(dlg, 2), DM_DRAGOVER, MPFROMP(p), MPFROM2SHORT(10, 10)));
            // Page 1's fields take the drop as the page does.
            onField = SHORT1FROMMR(WinSendMsg(WinWindowFromID(page(dlg, 0), IDEF_PGMNAME), DM_DRAGOVER, MPFROMP(p),
                                              MPFROM2SHORT(10, 10)));
            // The target releases the drag information it took.
            WinSendMsg(page(dlg, 0), DM_DROP, MPFROMP(p), MPVOID);
            // Not before the drop, as the target reads the names through these handles.
            for (HSTR h : strings)
                DrgDeleteStrHandle(h);
            ok(dlg);
        });
        // Names the case by its first item and the number of items, which tells the refused pair
        // from the single xclock drop.
        std::string what = c.items[0].source + " x" + std::to_string(c.items.size());
        EXPECT_EQ(ul, (ULONG)DID_OK);
        EXPECT_EQ(reply, c.reply) << what;
        EXPECT_NE(other, DOR_DROP) << what;                   // only page 1 takes drops
        EXPECT_EQ(onField, c.reply) << what;
        EXPECT_STREQ((PCSZ)sd.PgmTitle, c.title) << what;
        EXPECT_STREQ((PCSZ)sd.PgmName, c.name) << what;
        EXPECT_STREQ((PCSZ)sd.PgmInputs, c.inputs) << what;
        EXPECT_STREQ((PCSZ)sd.PgmDirectory, c.dir) << what;
        EXPECT_EQ(sd.SessionType, c.type) << what;
    }
    unsetenv("XDG_DATA_DIRS");
}

} // namespace
