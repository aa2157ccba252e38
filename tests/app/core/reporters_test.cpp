// The three reporters (texts, titles, ids, classification) and the debug
// output client through a real queue.
#include "reporters.h"
#include "zeqmain.h"
#include "profile.h"
#include "os2test_dlg.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>


namespace {

// One message box as the reporters asked for it. The strings are copied, so an entry stays valid
// after the request's own buffers are gone.
struct Box { ULONG id; ULONG style; std::string title; std::string text; HWND owner; };

// Plays the user: files each box in the vector behind pUser and answers OK, which UserInfoReport
// then returns to its caller. A null title or text is stored as "", since a std::string can't be
// built from a null pointer.
ULONG APIENTRY RecordBox(PVOID pUser, const OS2TESTBOX *pbox)
{
    auto *boxes = static_cast<std::vector<Box> *>(pUser);
    boxes->push_back({pbox->idWindow, pbox->flStyle, pbox->pszTitle ? pbox->pszTitle : "",
                      pbox->pszText ? pbox->pszText : "", pbox->hwndOwner});
    return MBID_OK;
}

class Reporters : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        // The last member comes back to RecordBox as pUser, so the boxes shown during a test land
        // in this fixture's vector.
        OS2TESTRESPONDER r{RecordBox, nullptr, nullptr, &boxes};
        Os2TestSetResponder(&r);
    }
    void TearDown() override
    {
        // The responder goes first, because it holds a pointer to boxes, which dies with the
        // fixture. The queue is then destroyed before the anchor block it was created on.
        Os2TestSetResponder(nullptr);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    HAB hab = 0;
    HMQ hmq = 0;
    std::vector<Box> boxes;
};

TEST_F(Reporters, UserInformationComposesTextModuleAndLine)
{
    USHORT us = UserInfoReport(HWND_DESKTOP, 3101, MB_MOVEABLE | MB_HELP | MB_ERROR,
                               "One instance of Zeq is already loaded - exiting...", "Zeq - Utility V1.90", 42);
    EXPECT_EQ(us, MBID_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].id, 3101u);
    EXPECT_EQ(boxes[0].style, (ULONG)(MB_MOVEABLE | MB_HELP | MB_ERROR));
    EXPECT_EQ(boxes[0].title, "Zeq: User Information");
    EXPECT_EQ(boxes[0].text, "One instance of Zeq is already loaded - exiting...\n\nModule: Zeq - Utility V1.90\nLinenumber: 42\n");

    // A null message is replaced by "Debug Information"; the module and line parts follow as
    // usual.
    UserInfoReport(HWND_DESKTOP, 3100, MB_OK, nullptr, "U", 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Debug Information\n\nModule: U\nLinenumber: 1\n");
}

TEST_F(Reporters, Os2ErrorClassifiesAndReturnCodeZeroShowsNothing)
{
    // Return code 0 is no error, so the report answers MBID_IGNORE by itself and the responder is
    // not called.
    EXPECT_EQ(Os2ErrorReport(0, HWND_DESKTOP, 3102, MB_OK, "x", "U", 1), MBID_IGNORE);
    EXPECT_TRUE(boxes.empty());

    ULONG ulClass = 0, ulAction = 0, ulLocus = 0;
    // The test asks for the same classification as the report prints, so the expected text follows
    // the platform's answer for error 126 and not fixed numbers.
    ASSERT_EQ(DosErrClass(ERROR_MOD_NOT_FOUND, &ulClass, &ulAction, &ulLocus), 0UL);
    Os2ErrorReport(ERROR_MOD_NOT_FOUND, HWND_DESKTOP, 3102, MB_MOVEABLE | MB_HELP | MB_ERROR,
                   "Zeq can't find ZEQHOOK.DLL", "U", 7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Zeq: OS/2 Error Message Information");
    std::string expected = std::string("Zeq can't find ZEQHOOK.DLL\n\nModule: U\nLinenumber: 7\nError reported by OS/2: 126\nClass: ")
        + ErrorClassText(ulClass) + "\nAction: " + ErrorActionText(ulAction) + "\nLocation: " + ErrorLocusText(ulLocus) + "\n";
    EXPECT_EQ(boxes[0].text, expected);
}

TEST(ReporterTables, TextsOfClassActionAndLocus)
{
    EXPECT_STREQ(ErrorClassText(1), "Out of ressource");
    EXPECT_STREQ(ErrorClassText(8), "Item not located");
    EXPECT_STREQ(ErrorClassText(15), "Timeout");
    EXPECT_STREQ(ErrorActionText(3), "Bad user input - get new values");
    EXPECT_STREQ(ErrorActionText(7), "Retry after user intervention");
    EXPECT_STREQ(ErrorLocusText(2), "Random access device such as a disk");
    EXPECT_STREQ(ErrorLocusText(5), "Memory");
    // Numbers outside the table give a text that begins with "Error in file". Searching with rfind
    // from position 0 can match only at the very start, so this is a starts-with check. Class 15
    // still has a text, 16 has none.
    for (ULONG bad : {0UL, 16UL, 99UL})
        EXPECT_EQ(std::string(ErrorClassText(bad)).rfind("Error in file \"", 0), 0u) << bad;
    EXPECT_EQ(std::string(ErrorActionText(8)).rfind("Error in file \"", 0), 0u);
    EXPECT_EQ(std::string(ErrorLocusText(6)).rfind("Error in file \"", 0), 0u);
}

TEST_F(Reporters, PmErrorWithoutErrorInformationEndsAfterTheLabel)
{
    // Earlier PM calls on this thread may have left error information. It is taken and freed here,
    // or the report would append its text and the exact comparison below would fail.
    for (int i = 0; i < 4; i++)
        if (PERRINFO p = WinGetErrorInfo(hab))
            WinFreeErrorInfo(p);
    ASSERT_EQ(WinGetErrorInfo(hab), nullptr);   // taking the information resets it
    PmErrorReport(hab, HWND_DESKTOP, 3100, MB_MOVEABLE | MB_ERROR, "Help request failed - continuing...", "U", 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Zeq: PM Error Message Information");
    // With nothing pending the text stops right after the label, without a newline.
    EXPECT_EQ(boxes[0].text, "Help request failed - continuing...\n\nModule: U\nLinenumber: 3\nError reported by PM: ");
}

TEST_F(Reporters, PmErrorAppendsThePendingErrorTextAndStaysInItsBuffer)
{
    // A stale handle leaves error information behind.
    EXPECT_FALSE(WinSetWindowText((HWND)0x7fff1234, "x"));
    std::string longText(600, 'x');
    PmErrorReport(hab, HWND_DESKTOP, 3100, MB_OK, longText.c_str(), "U", 3);
    ASSERT_EQ(boxes.size(), 1u);
    // The size must stay below the buffer's, not equal it, because the terminating zero needs a
    // place too.
    EXPECT_LT(boxes[0].text.size(), (size_t)ZEQ_REPORT_BUFFER);
    PmErrorReport(hab, HWND_DESKTOP, 3100, MB_OK, "t", "U", 3);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.rfind("t\n\nModule: U\nLinenumber: 3\nError reported by PM: ", 0) == 0);
}

// Takes the viewer's part: as long as this queue exists, DebugPrintf finds a reader under the
// agreed name. FIFO order matters, since the tests read the lines back in the order they were
// traced.
class DebugQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, DEBUG_QUEUE_NAME), 0UL);
    }
    void TearDown() override { DosCloseQueue(hq); }

    // Reads one element: text and signed length; false when the queue is empty.
    bool Read(std::string &text, LONG &lLength)
    {
        REQUESTDATA req{};
        ULONG cb = 0;
        PVOID p = nullptr;
        BYTE prio = 0;
        // DCWW_NOWAIT makes an empty queue return an error at once; a waiting read would hang the
        // test.
        if (DosReadQueue(hq, &req, &cb, &p, 0, DCWW_NOWAIT, &prio, NULLHANDLE) != 0)
            return false;
        // The length travels as a signed number in an unsigned field: a negative value marks a
        // line with a bell. Its size counts the terminating zero, which is taken off below, so -5
        // gives the 4 characters of "ring".
        lLength = (LONG)cb;
        LONG n = lLength < 0 ? -lLength : lLength;
        text.assign(static_cast<const char *>(p), n > 0 ? n - 1 : 0);
        EXPECT_NE(req.ulData, 0u);   // the time of the trace
        // The element's memory belongs to whoever reads it, so it is freed after the text has been
        // copied.
        DosFreeMem(p);
        return true;
    }
    HQUEUE hq = 0;
};

TEST_F(DebugQueue, LinesTabsBellAndSplitting)
{
    std::string text;
    LONG len = 0;
    // The return value counts the formatted characters before any conversion: a, tab, b and
    // newline make 4. The queued line has the tab as four blanks and no newline, so it is 6
    // characters plus the zero, 7.
    EXPECT_EQ(DebugPrintf("a\tb\n"), 4);
    ASSERT_TRUE(Read(text, len));
    EXPECT_EQ(text, "a    b");
    EXPECT_EQ(len, 7);

    DebugPrintf("ring\a\n");
    ASSERT_TRUE(Read(text, len));
    EXPECT_EQ(text, "ring");
    EXPECT_EQ(len, -5);

    std::string s150(150, 'z');
    // The running alphabet makes a character lost or doubled at the split visible, which 150 equal
    // letters would hide.
    for (int i = 0; i < 150; i++)
        s150[i] = (char)('a' + i % 26);
    DebugPrintf("%s\n", s150.c_str());
    ASSERT_TRUE(Read(text, len));
    // A line longer than 101 characters goes out in pieces: 101 characters first, then the
    // remaining 49 as an element of their own.
    EXPECT_EQ(text, s150.substr(0, 101));
    ASSERT_TRUE(Read(text, len));
    EXPECT_EQ(text, s150.substr(101));

    DebugPrintf("abcdef\rXY\n");     // CR overwrites from the start
    ASSERT_TRUE(Read(text, len));
    EXPECT_EQ(text, "XYcdef");
    // The queue is empty now, so none of the four traces produced an extra element.
    EXPECT_FALSE(Read(text, len));
}

TEST(DebugOutput, WithoutAViewerTracingReturnsZero)
{
    // No queue of that name exists here, so the trace is dropped and 0 comes back instead of the
    // 15 characters.
    EXPECT_EQ(DebugPrintf("nobody listens\n"), 0);
}

} // namespace

namespace {

TEST(DebugViewer, ShowsEachLineAndMarksTheBell)
{
    std::string cmd = std::string(ZEQ_BIN_DIR) + "/debugview -q -n 2";
    FILE *viewer = popen(cmd.c_str(), "r");
    ASSERT_NE(viewer, nullptr);
    // Wait until the viewer's queue exists.
    PID pid = 0;
    HQUEUE hq = 0;
    bool fOpen = false;
    // Polls for up to 2 seconds. A line traced before the queue exists would be lost, and the
    // fgets below would wait for it in vain.
    for (int i = 0; i < 200 && !fOpen; i++) {
        if (DosOpenQueue(&pid, &hq, DEBUG_QUEUE_NAME) == 0) {
            DosCloseQueue(hq);
            fOpen = true;
        } else {
            DosSleep(10);
        }
    }
    ASSERT_TRUE(fOpen);
    // The counts include the newline and the bell: 10 + 1 here, 12 + 1 for the second line.
    EXPECT_EQ(DebugPrintf("first line\n"), 11);
    EXPECT_EQ(DebugPrintf("second\a line\n"), 13);
    char line[256];
    ASSERT_NE(fgets(line, sizeof line, viewer), nullptr);
    std::string first(line);
    ASSERT_NE(fgets(line, sizeof line, viewer), nullptr);
    std::string second(line);
    // pclose waits for the viewer to end, so it has to stop by itself after the two lines that -n
    // 2 asks for.
    pclose(viewer);
    // "HH:MM:SS", a mark column (" ", or "*" for the bell), a blank, the text.
    ASSERT_GT(first.size(), 9u);
    EXPECT_EQ(first.substr(8), "  first line\n");
    EXPECT_EQ(second.substr(8), "* second line\n");
}

// Waiting for lines, the viewer still ends on Ctrl-C and on SIGTERM.
TEST(DebugViewer, EndsOnInterruptAndTerminateWhileItWaits)
{
    for (int sig : {SIGINT, SIGTERM}) {
        std::string exe = std::string(ZEQ_BIN_DIR) + "/debugview";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(exe.c_str(), exe.c_str(), "-q", (char *)nullptr);
            // Reached only when execl fails. _exit ends the child without running the test
            // program's exit handlers, and 127 fails the status check below.
            _exit(127);
        }
        PID pid = 0;
        HQUEUE hq = 0;
        bool fOpen = false;
        for (int i = 0; i < 200 && !fOpen; i++) {
            if (DosOpenQueue(&pid, &hq, DEBUG_QUEUE_NAME) == 0) {
                DosCloseQueue(hq);
                fOpen = true;
            } else {
                DosSleep(10);
            }
        }
        ASSERT_TRUE(fOpen);
        DosSleep(100);   // in its wait by now
        kill(child, sig);
        int status = 0;
        pid_t done = 0;
        // Polls for up to 3 seconds; done stays 0 while the child runs. A blocking waitpid would
        // hang the test on a viewer that ignores the signal.
        for (int i = 0; i < 300 && done == 0; i++) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0)
                DosSleep(10);
        }
        // A viewer that didn't react is killed and reaped, so that its queue is gone before the
        // next signal's turn. done stays 0 and the check below reports it.
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_EQ(done, child) << "still waiting 3 s after signal " << sig;
        // A process killed by the signal's default action has no exit status, so WIFEXITED demands
        // that the viewer catches the signal and leaves with 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << sig;
    }
}

} // namespace
