// Message boxes: buttons and default of each style, the responder's
// journal, the log file and the automatic answer of the platform settings.
#include "dlgtest.hpp"
#include "snapshot.hpp"
#include "os2driver.hpp"
#include "os2test_wm.h"

#include <gtest/gtest-spi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Puts up message boxes through WinMessageBox and checks their buttons, answers and records. As
// that call blocks, a test reaches the running box through a responder, a static function paired
// with a pointer to the test's own struct: a nonzero return answers the box, and 0 leaves it to
// its own message loop. The responder is global while the struct lives on the stack, so it is set
// just before the box and cleared right after. buttonsOf() probes for child windows by id, so its
// lists come in rising id order, whatever the order on the screen.
std::vector<USHORT> buttonsOf(HWND box)
{
    std::vector<USHORT> v;
    for (USHORT id = MBID_OK; id <= MBID_ENTER; ++id)
        if (WinWindowFromID(box, id))
            v.push_back(id);
    return v;
}

// Answers with the button it was told, after looking at the box.
struct Inspect {
    std::vector<USHORT> buttons;
    ULONG idDefault = 0;
    // Id of the window that has the focus while the box is up, or 0 if none has it.
    USHORT focus = 0;
    // 0 means that the box is answered with its own default button.
    ULONG answer = 0;
    static ULONG APIENTRY box(PVOID self, const OS2TESTBOX *b)
    {
        auto *in = static_cast<Inspect *>(self);
        in->buttons = buttonsOf(b->hwndBox);
        in->idDefault = b->idDefault;
        HWND f = WinQueryFocus(HWND_DESKTOP);
        in->focus = f ? WinQueryWindowUShort(f, QWS_ID) : 0;
        return in->answer ? in->answer : b->idDefault;
    }
};

// The default is counted in the order of the style, not of the ids: MB_RETRYCANCEL lists Cancel
// first here because its id is lower, yet Retry is the first button and the default. The default
// the responder is told, the focus and the returned answer must all agree.
TEST_F(DlgTest, ButtonsAndDefaultOfEachStyle)
{
    struct Case { ULONG style; std::vector<USHORT> buttons; ULONG idDefault; } cases[] = {
        {MB_OK, {MBID_OK}, MBID_OK},
        {MB_OKCANCEL, {MBID_OK, MBID_CANCEL}, MBID_OK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {MBID_OK, MBID_CANCEL}, MBID_CANCEL},
        {MB_RETRYCANCEL, {MBID_CANCEL, MBID_RETRY}, MBID_RETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_IGNORE},
        {MB_YESNO | MB_DEFBUTTON2, {MBID_YES, MBID_NO}, MBID_NO},
        {MB_YESNOCANCEL, {MBID_CANCEL, MBID_YES, MBID_NO}, MBID_YES},
        {MB_CANCEL, {MBID_CANCEL}, MBID_CANCEL},
        {MB_ENTER, {MBID_ENTER}, MBID_ENTER},
        {MB_ENTERCANCEL, {MBID_CANCEL, MBID_ENTER}, MBID_ENTER},
        {MB_OK | MB_HELP | MB_MOVEABLE | MB_ERROR, {MBID_OK, MBID_HELP}, MBID_OK},
        {MB_YESNO | MB_DEFBUTTON3, {MBID_YES, MBID_NO}, MBID_YES},   // no third button: the first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        Inspect in;
        OS2TESTRESPONDER resp = {&Inspect::box, nullptr, nullptr, &in};
        Os2TestSetResponder(&resp);
        ULONG rc = WinMessageBox(HWND_DESKTOP, client, "Text", "Title", 3100, c.style);
        Os2TestSetResponder(nullptr);
        EXPECT_EQ(in.buttons, c.buttons);
        EXPECT_EQ(in.idDefault, c.idDefault);
        EXPECT_EQ(in.focus, c.idDefault);
        EXPECT_EQ(rc, c.idDefault);
    }
}

TEST_F(DlgTest, JournalRecordsEveryBox)
{
    os2test::Responder r;
    // An answer tied to an id goes before the general one on the next line, so box 3101 gets
    // Cancel and box 256 gets Yes.
    r.answerBox(3101, MBID_CANCEL);
    r.answerBox(MBID_YES);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you really sure?", "Zeq - Vantrel", 256,
                            MB_YESNO | MB_ICONQUESTION), (ULONG)MBID_YES);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, frame, "Another copy\nis running", NULL, 3101,
                            MB_OKCANCEL | MB_MOVEABLE | MB_INFORMATION), (ULONG)MBID_CANCEL);
    // An assertion, because the two references below would be out of range with fewer entries.
    ASSERT_EQ(r.boxes().size(), 2u);
    const os2test::BoxSeen &a = r.boxes()[0], &b = r.boxes()[1];
    EXPECT_EQ(a.id, 256u);
    EXPECT_EQ(a.hwndOwner, (HWND)HWND_DESKTOP);
    EXPECT_EQ(a.title, "Zeq - Vantrel");
    EXPECT_EQ(a.text, "Are you really sure?");
    EXPECT_EQ(a.style, (ULONG)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(a.result, (ULONG)MBID_YES);
    EXPECT_EQ(b.id, 3101u);
    EXPECT_EQ(b.hwndOwner, frame);
    EXPECT_EQ(b.title, "Error");       // no title given
    // The journal keeps the text as it was passed, with a real line end, whereas the log file
    // writes it escaped.
    EXPECT_EQ(b.text, "Another copy\nis running");
    EXPECT_EQ(b.result, (ULONG)MBID_CANCEL);
    EXPECT_TRUE(WinIsWindowEnabled(frame));   // the owner is back
}

TEST_F(DlgTest, UnansweredBoxFailsInsteadOfHanging)
{
    // Declared outside the macro, so the answer can still be checked once the block and its
    // responder are gone. The macro catches the failure the unanswered box raises and fails itself
    // if none comes; the box still returns its default, Cancel as the second button.
    ULONG rc = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            os2test::Responder r;
            rc = WinMessageBox(HWND_DESKTOP, client, "Nobody answers", "T", 3105, MB_OKCANCEL | MB_DEFBUTTON2);
        },
        "unanswered message box 3105");
    EXPECT_EQ(rc, (ULONG)MBID_CANCEL);
}

TEST_F(DlgTest, KeysAnswerARunningBox)
{
    // No responder answer: the box runs its loop on injected keys.
    struct Case { ULONG style; ULONG vk; ULONG ch; ULONG expect; } cases[] = {
        {MB_YESNO, VK_ENTER, 0, MBID_YES},
        {MB_YESNO | MB_DEFBUTTON2, VK_ENTER, 0, MBID_NO},
        {MB_OKCANCEL, VK_ESC, 0, MBID_CANCEL},
        {MB_OK, VK_ESC, 0, MBID_OK},              // Escape with a single button
        {MB_YESNO, 0, 'n', MBID_NO},              // mnemonic
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " vk " << c.vk);
        // Hands the current case to the callback, which cannot capture it. The callback injects
        // the key before the box starts its loop and returns 0, so the answer must come from the
        // box's own key handling. For 'n' the default is Yes, so MBID_NO proves that the mnemonic
        // worked.
        struct Keys {
            const Case *c;
            static ULONG APIENTRY box(PVOID self, const OS2TESTBOX *)
            {
                const Case *k = static_cast<Keys *>(self)->c;
                os2test::key(k->vk, k->ch);
                return 0;
            }
        } keys{&c};
        OS2TESTRESPONDER resp = {&Keys::box, nullptr, nullptr, &keys};
        Os2TestSetResponder(&resp);
        ULONG rc = WinMessageBox(HWND_DESKTOP, client, "Proceed?", "Keys", 3100, c.style);
        Os2TestSetResponder(nullptr);
        EXPECT_EQ(rc, c.expect);
    }
}

TEST_F(DlgTest, LogFileAndDefaultAnswerSettings)
{
    std::string log = std::string(ZEQ_ARTIFACT_DIR) + "/msgbox_log.txt";
    // Both boxes below land in one file, so lines left from an earlier run would spoil the
    // comparison.
    std::remove(log.c_str());
    setenv("OS2_MSGBOX_LOG", log.c_str(), 1);
    // Every box is answered with its default button as long as this is set; no responder is
    // needed.
    setenv("OS2_MSGBOX_ANSWER", "default", 1);
    ULONG a = WinMessageBox(HWND_DESKTOP, client, "Hooking failed\n\nModule: Zeq - Core V1.90\tx", "Zeq: User Information",
                            3107, MB_YESNO | MB_DEFBUTTON2 | MB_MOVEABLE);
    ULONG b = WinMessageBox(HWND_DESKTOP, client, "", "T2", 3100, MB_OK);
    // Both settings are removed before the checks, so that later tests in this process run without
    // them.
    unsetenv("OS2_MSGBOX_ANSWER");
    unsetenv("OS2_MSGBOX_LOG");
    EXPECT_EQ(a, (ULONG)MBID_NO);
    EXPECT_EQ(b, (ULONG)MBID_OK);
    std::ifstream f(log);
    std::stringstream ss;
    ss << f.rdbuf();
    // A line holds id, title and text separated by tabs. Line ends and tabs inside the text become
    // two-character escapes, which keeps one box to one line; an empty text still leaves its tab,
    // as in the second line.
    EXPECT_EQ(ss.str(), "3107\tZeq: User Information\tHooking failed\\n\\nModule: Zeq - Core V1.90\\tx\n"
                        "3100\tT2\t\n");
}

TEST_F(DlgTest, SnapshotOfAMessageBox)
{
    struct Snap {
        std::string path;
        static ULONG APIENTRY box(PVOID self, const OS2TESTBOX *b)
        {
            // Lets the box handle its waiting messages, painting among them, before the picture is
            // taken.
            os2test::pumpMessages();
            static_cast<Snap *>(self)->path = os2test::snapshotWindow(b->hwndBox, "msgbox_error");
            return MBID_OK;
        }
    } snap;
    OS2TESTRESPONDER resp = {&Snap::box, nullptr, nullptr, &snap};
    Os2TestSetResponder(&resp);
    WinMessageBox(HWND_DESKTOP, client,
                  "Can't find or load from ZEQ.HLP, please check that ZEQ.HLP is in the directory you "
                  "started Zeq from. All help help requests will be ignored - continuing...\n\n"
                  "Module: Zeq - Core V1.90\nLinenumber: 179\n",
                  "Zeq: PM Error Message Information", 3151, MB_OK | MB_HELP | MB_MOVEABLE | MB_ERROR);
    Os2TestSetResponder(nullptr);
    EXPECT_FALSE(snap.path.empty());
}

} // namespace

namespace {

// Once the display is gone nobody can answer: a box takes its default and
// a dialog is cancelled, so that a program ending for that reason ends.
// In a child process, as the loss lasts for the rest of the process.
TEST(DisplayLostDeathTest, BoxesTakeTheirDefaultAndDialogsEnd)
{
    // In this style the child runs the test program afresh up to this statement, instead of going
    // on from a bare fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code is the only way back to the parent, so four results are folded into it: 0
    // needs Yes from the first box, No from the second with its second button as default,
    // DID_CANCEL from the dialog, and a WinGetMsg that returns false because a quit message is
    // waiting. The responder and the answer setting are cleared first, so that the answers can
    // come only from the lost display.
    EXPECT_EXIT(
        {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            Os2TestSetResponder(nullptr);
            unsetenv("OS2_MSGBOX_ANSWER");
            os2test::wmSink()->displayLost();
            ULONG yes = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure?", "T", 256, MB_YESNO);
            ULONG no = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Really?", "T", 257, MB_YESNO | MB_DEFBUTTON2);
            ULONG dlg = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 9800, nullptr);
            QMSG q;
            BOOL quitLeft = !WinGetMsg(hab, &q, NULLHANDLE, 0, 0);
            WinDestroyMsgQueue(hmq);
            std::exit(yes == MBID_YES && no == MBID_NO && dlg == DID_CANCEL && quitLeft ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
