// The spooler control window against a private CUPS scheduler: the library
// loaded by name as the program loads it, the rows of real queues and held
// jobs, the context menu driven by real clicks, and after each command the
// scheduler's own view (lpstat, IPP) and its access log (which requests,
// how many refreshes).
#include "os2.h"
#include "os2test_driver.h"
#include "cupsd.hpp"
#include "snapshot.hpp"
#include "spooler.h"
#include "cupsmap.hpp"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One line of the list as the tests read it. The texts are copies and outlive a refresh. The
// record pointer belongs to the container, so the tests call rows() again after a refresh before
// they select or click a row.
struct Row {
    std::vector<std::string> col;
    ULONG job;
    bool selected;
    PSPOOLERRECORD rec;
};

// Set once by SetUpTestSuite and shared by all tests, like the one spooler window behind them.
HAB hab;
HMODULE hmodHook, hmodSpool;
PHOOKPARAMETERS pHP;
// 99 means the initialisation was never reached. A module that failed to load thus cannot pass for
// success (0) or for the expected "not loaded" code.
ULONG ulInit = 99, ulNoScheduler = 99;
// The time stamp given to simulated clicks. It only grows, also from one test to the next, so that
// two clicks never come close enough to count as a double click.
ULONG clickTime = 100000;
os2test::PrivateCupsd *cupsd;

// All tests share one scheduler, one loaded library and one window. SetUp clears only the jobs and
// queues. Job ids, the access log, the window's place and the shared record carry over, so tests
// compare log counts as differences and put back the settings they change.
class Spool : public ::testing::Test {
protected:
    // The order matters: first the hook module, whose record everything reads, then the try
    // without a scheduler, then the private scheduler, then the filled record, and last the real
    // initialisation, which takes its window place and font from that record.
    static void SetUpTestSuite()
    {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        CHAR szError[64];
        ASSERT_EQ(DosLoadModule(szError, sizeof szError, "ZEQHook", &hmodHook), NO_ERROR);
        // Ordinal 4 is the address of the shared parameter record, not of a function, hence the
        // cast by way of PVOID.
        PFN pfn = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmodHook, 4, NULL, &pfn), NO_ERROR);
        pHP = (PHOOKPARAMETERS)(PVOID)pfn;
        // No scheduler where the settings point: the initialisation's own
        // code, before anything is made. (The client settings are read
        // once per thread: this thread's are its own.)
        setenv("CUPS_SERVER", "/nonexistent/zeq-no-cups.sock", 1);
        // The thread is joined before CUPS_SERVER is taken back, because the environment belongs
        // to the whole process. If a step in it fails, ulNoScheduler stays 99 and the window test
        // reports it.
        std::thread([] {
            CHAR sz[64];
            HMODULE hmod;
            PFN pfnInit = nullptr;
            if (DosLoadModule(sz, sizeof sz, "ZEQSpool", &hmod) == NO_ERROR &&
                DosQueryProcAddr(hmod, 1, NULL, &pfnInit) == NO_ERROR)
                ulNoScheduler = ((ULONG(APIENTRY *)(HMODULE))pfnInit)(hmodHook);
        }).join();
        unsetenv("CUPS_SERVER");
        // The process id in the directory name keeps two test runs at the same time apart. When
        // the start fails, the early return leaves ulInit at 99, and SetUp skips each test before
        // it looks at that value.
        cupsd = new os2test::PrivateCupsd("/tmp/zeqspl-" + std::to_string(getpid()));
        if (!cupsd->start())
            return;
        // Cleared first, then only the fields the spooler window needs are set. A size of -1
        // stands for "none stored yet" and makes the window choose its default size.
        memset(pHP, 0, sizeof *pHP);
        pHP->hab = hab;
        pHP->lDesktopCx = 1024;
        pHP->lDesktopCy = 768;
        pHP->swpSpooler.x = 10;
        pHP->swpSpooler.y = 20;
        pHP->swpSpooler.cx = -1;
        pHP->swpSpooler.cy = -1;
        pHP->ulSplitbarPosition = 100;
        CopyText((PCHAR)pHP->ucSpoolerFont, "8.Helv", ZEQ_TITLELEN);
        ASSERT_EQ(DosLoadModule(szError, sizeof szError, "ZEQSpool", &hmodSpool), NO_ERROR);
        pHP->hDLLSpooler = hmodSpool;
        ASSERT_EQ(DosQueryProcAddr(hmodSpool, 1, NULL, &pfn), NO_ERROR);
        // Ordinal 1 is the initialisation. It gets the hook module's handle and returns 0 on
        // success, which SetUp demands before each test.
        ulInit = ((ULONG(APIENTRY *)(HMODULE))pfn)(hmodHook);
    }
    static void TearDownTestSuite()
    {
        delete cupsd;
        cupsd = nullptr;
    }
    void SetUp() override
    {
        // This check must come before the one on ulInit: without a scheduler that value is still
        // 99, and the tests would fail instead of being skipped.
        if (!cupsd->running())
            GTEST_SKIP() << "no private scheduler: " << cupsd->error();
        ASSERT_EQ(ulInit, 0u);
        // A clean scheduler: no jobs, no queues.
        cupsd->run("cancel -a -x");
        std::string out;
        // The jobs are cancelled above before their queues are removed here.
        cupsd->run("lpstat -v", &out);
        std::istringstream in(out);
        std::string line;
        // The name stands between the 11 characters of "device for " and the first colon. In
        // "device for LASER: ..." the colon is at 16, so 16 - 11 = 5 characters are taken: LASER.
        // Other lines are passed over.
        while (std::getline(in, line))
            if (line.rfind("device for ", 0) == 0)
                cupsd->run("lpadmin -x '" + line.substr(11, line.find(':') - 11) + "'");
    }

    HWND client() const { return pHP->hwndSpooler; }
    HWND cnr() const { return pHP->hwndSpoolerContainer; }
    // The shared record holds the client window. Showing, moving and sizing act on the frame,
    // which is its parent.
    HWND frame() const { return WinQueryWindow(pHP->hwndSpooler, QW_PARENT); }
    void pump() { os2test::pumpMessages(); }
    // The message is sent, so the refresh has been handled when the call returns. The pump then
    // works off whatever was posted meanwhile.
    void refresh()
    {
        WinSendMsg(client(), WM_SPOOLERREFRESH, 0, 0);
        pump();
    }
    // Shown as the program shows it (and following the scheduler's changes).
    void show()
    {
        WinPostMsg(client(), WM_SPOOLERSHOW, 0, 0);
        pump();
    }
    // Shown without following changes, so that every request in the
    // scheduler's log is one of the command's.
    void showStill()
    {
        WinShowWindow(frame(), TRUE);
        refresh();
    }
    // Walks the records in item order, the order in which they are displayed, until the container
    // has no next one. The tests rely on this order when they index the result.
    std::vector<Row> rows()
    {
        std::vector<Row> v;
        auto r = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(cnr(), CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
        while (r) {
            Row row;
            // A missing text becomes "(null)", since a std::string cannot be made from a null
            // pointer, and the columns after it keep their index.
            for (PSZ s : r->apszColumn)
                row.col.push_back(s ? s : "(null)");
            row.job = r->ulJobId;
            row.selected = r->RecordCore.flRecordAttr & CRA_SELECTED;
            row.rec = r;
            v.push_back(row);
            r = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(cnr(), CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
        }
        return v;
    }
    // Sets the emphasis directly, without a click, so the other rows keep their selection and
    // several calls add up to a multiple selection.
    void select(const Row &r, bool on = true)
    {
        WinSendMsg(cnr(), CM_SETRECORDEMPHASIS, MPFROMP(r.rec), MPFROM2SHORT(on, CRA_SELECTED));
    }
    // The screen point in the middle of a row's left part.
    POINTL screenPoint(const Row &r)
    {
        // FALSE asks for the record's part left of the split bar, where the queue columns are.
        QUERYRECORDRECT q{sizeof q, (PRECORDCORE)r.rec, FALSE, 0};
        RECTL rc{};
        WinSendMsg(cnr(), CM_QUERYRECORDRECT, MPFROMP(&rc), MPFROMP(&q));
        POINTL p{rc.xLeft + 20, (rc.yBottom + rc.yTop) / 2};
        // The container answers in its own coordinates, while clicks are given in those of the
        // desktop.
        WinMapWindowPoints(cnr(), HWND_DESKTOP, &p, 1);
        return p;
    }
    // Looks among the desktop's child windows by id. A hidden menu does not count, so NULLHANDLE
    // means that no context menu is open.
    HWND visibleMenu()
    {
        HENUM he = WinBeginEnumWindows(HWND_DESKTOP);
        HWND h, found = NULLHANDLE;
        while ((h = WinGetNextWindow(he)) != NULLHANDLE)
            if (WinQueryWindowUShort(h, QWS_ID) == ID_SPOOLERMENU && WinIsWindowVisible(h))
                found = h;
        WinEndEnumWindows(he);
        return found;
    }
    // Button 2 at a screen point, then button 1 on a menu item.
    bool contextCommand(POINTL at, USHORT id)
    {
        // Times of their own, a second apart: never a double click.
        clickTime += 1000;
        os2test::click(2, at.x, at.y, clickTime);
        pump();
        HWND menu = visibleMenu();
        // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
        // here, and the caller's ASSERT_TRUE ends the test.
        if (!menu) {
            ADD_FAILURE() << "no context menu at " << at.x << "," << at.y;
            return false;
        }
        RECTL rc{};
        if (!WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, TRUE), MPFROMP(&rc))) {
            ADD_FAILURE() << "no item " << id;
            return false;
        }
        POINTL p{(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
        // The item's rectangle is relative to the menu window and has to be mapped before the
        // click.
        WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
        clickTime += 1000;
        os2test::click(1, p.x, p.y, clickTime);
        pump();
        // True says only that the menu has closed after the click, not that the command did
        // anything. What it did has to be checked at the scheduler.
        return !visibleMenu();
    }
    // The scheduler's own view of its jobs: id -> job-state.
    std::map<int, int> jobStates()
    {
        // Finished jobs are included as long as the scheduler remembers them. After an error the
        // count is negative, the loop does not run and the map is empty. Indexing a missing id
        // yields 0, which is no job state, so tests that allow a vanished job ask count() first.
        std::map<int, int> m;
        cups_job_t *jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, NULL, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            m[jobs[i].id] = jobs[i].state;
        cupsFreeJobs(n, jobs);
        return m;
    }
    std::string lpstat(const std::string &args)
    {
        std::string out;
        cupsd->run("lpstat " + args, &out);
        return out;
    }
    // Requests of one operation in the access log so far.
    int logged(const char *op)
    {
        // The scheduler writes a request's line once the answer has gone out.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Counts from the start of the log, over all tests, so callers take the difference of two
        // readings. The blanks around the name keep "Cancel-Job" from matching a "Cancel-Jobs"
        // line.
        std::ifstream in(cupsd->dir() + "/log/access_log");
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.find(std::string(" ") + op + " ") != std::string::npos;
        return n;
    }
    // Jobs created on the scheduler directly (held, no document): fast
    // enough for thousands.
    std::vector<int> createJobs(const std::string &queue, int n, const char *title = "job")
    {
        // A job that could not be created leaves 0 in the list, so the caller has to check the
        // ids. The hold keeps the jobs from being processed while the test looks at them.
        std::vector<int> ids;
        cups_option_t *opts = nullptr;
        int nopts = cupsAddOption("job-hold-until", "indefinite", 0, &opts);
        for (int i = 0; i < n; ++i)
            ids.push_back(cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title, nopts, opts));
        cupsFreeOptions(nopts, opts);
        return ids;
    }
};

TEST_F(Spool, StatusTextsWithTheirSuffixes)
{
    struct Case { USHORT fs; const char *text; };
    // The two lowest bits choose the first word, and each higher bit adds its text in the order of
    // the bits. "Normal" appears only when Queued or Paused has nothing to add. The 0x0010 bit in
    // the fourth case leaves no text.
    const Case cases[] = {
        {0x0000, "Queued, Normal"},
        {0x0003 | 0x0100, "Printing, Out of paper"},
        {0x0001, "Paused, Normal"},
        {0x0002 | 0x0010, "Spooling"},
        {0x0003 | 0x0004 | 0x0008 | 0x0020, "Printing, Complete, Intervention required, Destination offline"},
        {0x0000 | 0x0040 | 0x0080 | 0x0200 | 0x0400 | 0x0800,
         "Queued, Destination paused, Alert raised, Form change, Cartridge change, Pen change"},
    };
    for (const Case &c : cases) {
        CHAR sz[SPOOLER_JOBSTATUSLEN];
        SpoolerJobStatusText(c.fs, sz, sizeof sz);
        EXPECT_STREQ(sz, c.text) << std::hex << c.fs;
    }
    CHAR small[12];
    // All the suffix bits are set, but 12 bytes hold 11 characters and the terminator. "Printing,
    // " takes 10, which leaves one for the C of "Complete".
    SpoolerJobStatusText(0x0ffc | 3, small, sizeof small);
    EXPECT_STREQ(small, "Printing, C") << "cut to the buffer";
    EXPECT_STREQ(SpoolerQueueStatusText(0), "Active");
    EXPECT_STREQ(SpoolerQueueStatusText(1), "Paused");
    EXPECT_STREQ(SpoolerQueueStatusText(2), "Error");
    EXPECT_STREQ(SpoolerQueueStatusText(7), "Pending");

    // The scheduler's states as status words.
    using V = std::vector<std::string>;
    // The state alone does not decide. State 5 is paused or in error depending on its reason, an
    // "-error" reason turns even state 3 into an error, and a false last argument makes an idle
    // queue pending.
    EXPECT_EQ(pmspl::queueStatus(3, {}, true), PRQ_ACTIVE);
    EXPECT_EQ(pmspl::queueStatus(4, {}, true), PRQ_ACTIVE);
    EXPECT_EQ(pmspl::queueStatus(5, V{"paused"}, true), PRQ_PAUSED);
    EXPECT_EQ(pmspl::queueStatus(5, V{"other"}, true), PRQ_ERROR);
    EXPECT_EQ(pmspl::queueStatus(3, V{"media-jam-error"}, true), PRQ_ERROR);
    EXPECT_EQ(pmspl::queueStatus(3, {}, false), PRQ_PENDING);
    EXPECT_EQ(pmspl::queueStatus(4, V{"moving-to-paused"}, true), PRQ_PENDING);
    EXPECT_EQ(pmspl::jobStatus(3, {}, {}), PRJ_QS_QUEUED);
    EXPECT_EQ(pmspl::jobStatus(4, V{"job-hold-until-specified"}, {}), PRJ_QS_PAUSED);
    // The second list holds the printer's reasons, which add to the job's own state. The "-error"
    // ending brings PRJ_NOTIFY with it; the "-warning" and "-report" endings further down do not.
    EXPECT_EQ(pmspl::jobStatus(5, V{"job-printing"}, V{"media-empty-error"}),
              PRJ_QS_PRINTING | PRJ_DESTNOPAPER | PRJ_NOTIFY);
    EXPECT_EQ(pmspl::jobStatus(5, V{"job-incoming"}, {}), PRJ_QS_SPOOLING);
    EXPECT_EQ(pmspl::jobStatus(3, V{"printer-stopped"}, V{"paused"}), PRJ_QS_QUEUED | PRJ_DESTPAUSED);
    EXPECT_EQ(pmspl::jobStatus(5, {}, V{"cover-open-warning", "offline-report"}),
              PRJ_QS_PRINTING | PRJ_INTERV | PRJ_DESTOFFLINE);
}

TEST_F(Spool, WindowHiddenAtTheStoredPlaceWithItsColumns)
{
    EXPECT_EQ(ulNoScheduler, (ULONG)NERR_SpoolerNotLoaded) << "without a scheduler";
    char title[64];
    WinQueryWindowText(frame(), sizeof title, title);
    EXPECT_STREQ(title, "Zeq Spooler");
    EXPECT_FALSE(WinIsWindowVisible(frame()));
    EXPECT_EQ(WinQueryWindowUShort(cnr(), QWS_ID), ID_SPOOLERCONTAINER);
    EXPECT_EQ(WinQueryWindow(cnr(), QW_PARENT), client());
    // The stored size -1 x -1: half the screen wide, a fifth high, at the stored place.
    SWP swp;
    WinQueryWindowPos(frame(), &swp);
    // From the 1024 x 768 set in the shared record: 1024 / 2 = 512, and 768 / 5 = 153 in whole
    // numbers. The defaults are also written back to the record, as checked below.
    EXPECT_EQ(swp.cx, 512);
    EXPECT_EQ(swp.cy, 153);
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(pHP->swpSpooler.cx, 512);
    EXPECT_EQ(pHP->swpSpooler.cy, 153);

    std::vector<std::string> titles;
    PFIELDINFO f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr(), CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST)));
    for (; f; f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr(), CM_QUERYDETAILFIELDINFO, MPFROMP(f), MPFROMSHORT(CMA_NEXT)))) {
        titles.push_back((const char *)f->pTitleData);
        EXPECT_EQ(f->flData, 0x0E00u);
        // The title was added just before, so size() - 1 is this column's index. The text pointers
        // lie 4 bytes apart from offset 32 on: "Queue" at 32, "Job\nComment" at 32 + 4 * 7 = 60.
        EXPECT_EQ(f->offStruct, 32 + 4 * (titles.size() - 1));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Queue", "Queue\nStatus", "Queue\nName", "Queue\nDriver", "Job",
                                                "Job\nNumber", "Job\nStatus", "Job\nComment"}));
    CNRINFO ci{};
    WinSendMsg(cnr(), CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
    EXPECT_EQ(ci.flWindowAttr, 0x8008u);
    EXPECT_EQ(ci.xVertSplitbar, 100);
    // The last column left of the split bar. The four queue columns stay in view there while the
    // job columns scroll on the right.
    ASSERT_TRUE(ci.pFieldInfoLast);
    EXPECT_STREQ((const char *)ci.pFieldInfoLast->pTitleData, "Queue\nDriver");
    char font[64] = "";
    // Without inheritance, only a font set on the container itself is found, not one that comes
    // from a parent window.
    WinQueryPresParam(cnr(), PP_FONTNAMESIZE, 0, NULL, sizeof font, font, QPF_NOINHERIT);
    EXPECT_STREQ(font, "8.Helv");
    // A font dropped on the list goes into the shared record.
    WinSetPresParam(cnr(), PP_FONTNAMESIZE, 8, (PVOID) "10.Helv");
    EXPECT_STREQ((const char *)pHP->ucSpoolerFont, "10.Helv");
    // The stored font is put back, as the window and the record serve the later tests too. The
    // length counts the terminator: 6 characters and 1.
    WinSetPresParam(cnr(), PP_FONTNAMESIZE, 7, (PVOID) "8.Helv");
}

TEST_F(Spool, TwoJobsAndAnEmptyQueue)
{
    ASSERT_TRUE(cupsd->queue("LASER", "Laser on the second floor"));
    ASSERT_TRUE(cupsd->queue("Empty"));
    // Job ids count on across the tests: make the next one 7 where it can be.
    int a;
    // With a fresh scheduler the jobs 1 to 6 are cancelled again and 7 is kept. If the ids are
    // already past 7, the first job is kept. A failed submit gives no positive id, which ends the
    // loop and fails the check below.
    while ((a = cupsd->submit("LASER", "report.txt")) > 0 && a < 7)
        cupsd->run("cancel -x " + std::to_string(a));
    ASSERT_GT(a, 0);
    int b = cupsd->submit("LASER", "Grüße.pdf");
    refresh();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    // Queues in the scheduler's order (by name): Empty, LASER.
    // Without a description the scheduler gives the queue's name.
    EXPECT_EQ(r[0].col, (std::vector<std::string>{"Empty", "Active", "Empty", "Local Raw Printer", "", "", "", ""}));
    // A queue without jobs still gets one row, with empty job columns and job number 0. Job
    // commands recognise by that 0 that there is nothing to act on.
    EXPECT_EQ(r[0].job, 0u);
    char num[16];
    snprintf(num, sizeof num, "%4d", a);
    EXPECT_EQ(r[1].col, (std::vector<std::string>{"LASER", "Active", "Laser on the second floor", "Local Raw Printer",
                                                  "report.txt", num, "Paused, Normal", "root"}));
    if (a == 7) {
        EXPECT_EQ(r[1].col[5], "   7");
    }
    EXPECT_EQ(r[2].col[4], "Grüße.pdf");
    EXPECT_EQ(r[2].job, (ULONG)b);
    // The queue's columns are repeated on each of its job rows.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[1].col[i], r[2].col[i]);
    EXPECT_EQ(pHP->pSpoolerRecord, nullptr);

    // A paused queue, and a job waiting in it.
    cupsd->run("cupsdisable LASER");
    cupsd->submit("LASER", "waiting", false);
    refresh();
    r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].col[1], "Paused");
    // The new job was submitted without a hold, so it counts as queued and only its destination is
    // paused. The two jobs before it are held themselves.
    EXPECT_EQ(r[3].col[6], "Queued, Destination paused");
}

TEST_F(Spool, ThreeSelectedRowsHeldInRowOrderWithOneRefresh)
{
    ASSERT_TRUE(cupsd->queue("Busy"));
    cupsd->run("cupsdisable Busy");   // the jobs stay queued, not held
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(cupsd->submit("Busy", "doc" + std::to_string(i), false));
    showStill();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 4u);
    select(r[0]);
    select(r[1]);
    select(r[3]);
    // The order the scheduler sees the holds in: its own events.
    int subscription = 0;
    {
        // A pull subscription: the scheduler stores the job events until they are fetched with
        // Get-Notifications after the command. It has to exist before the holds are sent.
        ipp_t *req = ippNewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
        ippAddString(req, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", NULL, "ippget");
        ippAddString(req, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", NULL, "job-state-changed");
        ipp_t *resp = cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/");
        ipp_attribute_t *at = ippFindAttribute(resp, "notify-subscription-id", IPP_TAG_INTEGER);
        // 0 marks a failed subscription. The test goes on, but no events are fetched then and the
        // comparison of the order fails.
        subscription = at ? ippGetInteger(at, 0) : 0;
        EXPECT_NE(subscription, 0) << cupsLastErrorString();
        ippDelete(resp);
    }
    int refreshesBefore = logged("Get-Jobs"), printersBefore = logged("CUPS-Get-Printers");
    // The click is on the second of the three selected rows. The command must take all three, and
    // in row order rather than starting with the one clicked.
    ASSERT_TRUE(contextCommand(screenPoint(r[1]), ID_SPOOLERHOLDJOB));
    // Read before jobStates(), which sends a Get-Jobs of its own and would be counted as a second
    // refresh.
    int refreshes = logged("Get-Jobs") - refreshesBefore, printers = logged("CUPS-Get-Printers") - printersBefore;
    std::map<int, int> st = jobStates();
    EXPECT_EQ(st[ids[0]], IPP_JSTATE_HELD);
    EXPECT_EQ(st[ids[1]], IPP_JSTATE_HELD);
    EXPECT_EQ(st[ids[2]], IPP_JSTATE_PENDING);
    EXPECT_EQ(st[ids[3]], IPP_JSTATE_HELD);
    // Counted from the start of the log, so this holds only while no earlier test sends a
    // Hold-Job.
    EXPECT_EQ(logged("Hold-Job"), 3);
    EXPECT_EQ(refreshes, 1) << "one refresh after the command";
    EXPECT_EQ(printers, 1) << "a refresh is two requests";
    std::vector<int> order;
    if (subscription) {
        ipp_t *req = ippNewRequest(IPP_OP_GET_NOTIFICATIONS);
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
        ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", subscription);
        // Sequence number 1 asks for the events from the first one on.
        ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", 1);
        ipp_t *resp = cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/");
        EXPECT_TRUE(resp) << cupsLastErrorString();
        // The events follow one another in the answer, each with its own notify-job-id, so
        // collecting these ids gives the order of the holds.
        for (ipp_attribute_t *at = ippFirstAttribute(resp); at; at = ippNextAttribute(resp))
            if (ippGetName(at) && !strcmp(ippGetName(at), "notify-job-id"))
                order.push_back(ippGetInteger(at, 0));
        ippDelete(resp);
    }
    EXPECT_EQ(order, (std::vector<int>{ids[0], ids[1], ids[3]}));
    // The rows after the refresh show it, and those selected stay selected.
    r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].col[6], "Paused, Normal");
    EXPECT_EQ(r[2].col[6], "Queued, Destination paused");
    // The refresh fetched the list anew, yet the selection is still on the same jobs.
    EXPECT_TRUE(r[0].selected && r[1].selected && !r[2].selected && r[3].selected);
    os2test::snapshotWindow(frame(), "spooler_held");
}

TEST_F(Spool, UnselectedRowEmptySpaceAndDoubleClick)
{
    ASSERT_TRUE(cupsd->queue("Q"));
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(cupsd->submit("Q", "doc" + std::to_string(i)));
    showStill();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    select(r[0]);
    select(r[2]);
    // Over the unselected row: only that row.
    ASSERT_TRUE(contextCommand(screenPoint(r[1]), ID_SPOOLERDELETEJOB));
    std::map<int, int> st = jobStates();
    EXPECT_EQ(st[ids[0]], IPP_JSTATE_HELD);
    EXPECT_TRUE(!st.count(ids[1]) || st[ids[1]] == IPP_JSTATE_CANCELED) << "cancelled, and gone";
    EXPECT_EQ(st[ids[2]], IPP_JSTATE_HELD);
    EXPECT_EQ(rows().size(), 2u);

    // Over empty space: "~Delete job" does nothing, not even a refresh.
    int refreshes = logged("Get-Jobs"), cancels = logged("Cancel-Job");
    // The delete was followed by a refresh, so the rows are read again. The first and third job
    // are still selected, and a command over empty space must not fall back on them.
    r = rows();
    POINTL below = screenPoint(r.back());
    // Window coordinates grow upwards, so subtracting 30 leads below the last row.
    below.y -= 30;
    ASSERT_TRUE(contextCommand(below, ID_SPOOLERDELETEJOB));
    EXPECT_EQ(logged("Cancel-Job"), cancels);
    EXPECT_EQ(logged("Get-Jobs"), refreshes);
    EXPECT_EQ(rows().size(), 2u);

    // A double click and Enter on a row do nothing.
    POINTL p = screenPoint(r[0]);
    os2test::doubleClick(1, p.x, p.y);
    pump();
    WinSetFocus(HWND_DESKTOP, cnr());
    os2test::key(VK_NEWLINE, 0);
    pump();
    // Checked before the next jobStates(), whose own Get-Jobs would add to the count.
    EXPECT_EQ(logged("Get-Jobs"), refreshes);
    st = jobStates();
    EXPECT_EQ(st[ids[0]], IPP_JSTATE_HELD);
    EXPECT_EQ(st[ids[2]], IPP_JSTATE_HELD);
}

TEST_F(Spool, ARefreshWhileTheMenuIsOpenLeavesNoStaleRow)
{
    ASSERT_TRUE(cupsd->queue("Q"));
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(cupsd->submit("Q", "doc" + std::to_string(i)));
    showStill();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    for (const Row &row : r)
        select(row);
    // The two halves of contextCommand() are written out here so that a refresh can come between
    // opening the menu and choosing the item.
    POINTL at = screenPoint(r[1]);
    clickTime += 1000;
    os2test::click(2, at.x, at.y, clickTime);
    pump();
    HWND menu = visibleMenu();
    ASSERT_TRUE(menu);
    // Someone else takes the first job away, and the list is refreshed
    // (the timer, a change) while the menu is open.
    cupsd->run("cancel -x " + std::to_string(ids[0]));
    // Read only after the outside cancel, so that its request is not counted with those of the
    // menu command.
    int cancels = logged("Cancel-Job");
    refresh();
    ASSERT_EQ(rows().size(), 2u);
    RECTL rc{};
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(ID_SPOOLERDELETEJOB, TRUE), MPFROMP(&rc)));
    POINTL p{(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
    WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
    clickTime += 1000;
    os2test::click(1, p.x, p.y, clickTime);
    pump();
    EXPECT_EQ(logged("Cancel-Job") - cancels, 2) << "the two rows still there, not the one that went";
    std::map<int, int> st = jobStates();
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(!st.count(ids[i]) || st[ids[i]] == IPP_JSTATE_CANCELED) << ids[i];
    // With no job left, the list is empty or shows the queue's own row, which has job number 0.
    EXPECT_TRUE(rows().empty() || rows()[0].job == 0);
}

TEST_F(Spool, QueueHeldAndReleased)
{
    ASSERT_TRUE(cupsd->queue("Q1"));
    ASSERT_TRUE(cupsd->queue("Q2"));
    cupsd->submit("Q1", "a");
    showStill();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    ASSERT_TRUE(contextCommand(screenPoint(r[0]), ID_SPOOLERHOLDQUEUE));
    EXPECT_NE(lpstat("-p Q1").find("disabled"), std::string::npos) << lpstat("-p Q1");
    EXPECT_EQ(lpstat("-p Q2").find("disabled"), std::string::npos);
    EXPECT_EQ(rows()[0].col[1], "Paused");
    // The rows are fetched anew for each click, because the command before has refreshed the list.
    ASSERT_TRUE(contextCommand(screenPoint(rows()[0]), ID_SPOOLERRELEASEQUEUE));
    EXPECT_EQ(lpstat("-p Q1").find("disabled"), std::string::npos);
    EXPECT_EQ(rows()[0].col[1], "Active");
    // A job command on a queue row (job 0) is ignored.
    int holds = logged("Hold-Job");
    // Row 1 is Q2, which has no jobs. The menu opens and closes as usual, but no Hold-Job may
    // reach the scheduler.
    ASSERT_TRUE(contextCommand(screenPoint(rows()[1]), ID_SPOOLERHOLDJOB));
    EXPECT_EQ(logged("Hold-Job"), holds);
    // Release of a held job.
    ASSERT_TRUE(contextCommand(screenPoint(rows()[0]), ID_SPOOLERRELEASEJOB));
    // Only the start of the text is tested. Once released, the job may be queued, printing or
    // already finished, in which case the row has no job text.
    EXPECT_EQ(rows()[0].col[6].rfind("Paused", 0), std::string::npos) << rows()[0].col[6];
}

TEST_F(Spool, MoveAndSizeRules)
{
    LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    // The position and size asked for, then those expected after the window's own correction.
    struct Case { LONG x, y, cx, cy; LONG ex, ey, ecx, ecy; const char *what; };
    const Case cases[] = {
        {100, 100, 400, 200, 100, 100, 400, 200, "inside: kept"},
        {-bx, -by, 400, 200, -bx, -by, 400, 200, "a border width off: kept"},
        {-bx - 1, 100, 400, 200, 0, 100, 400, 200, "further off the left: x = 0"},
        {100, -by - 1, 400, 200, 100, 0, 400, 200, "further off the bottom: y = 0"},
        {1024 - 400 + bx + 1, 100, 400, 200, 0, 100, 400, 200, "off the right"},
        {0, 0, 1100, 800, 0, 0, 512, 153, "larger than the screen: the defaults"},
    };
    // A frame may stick out by its border width but no further. In the fifth case the right edge
    // is at 1024 + bx + 1, one too far, so x becomes 0. The record must hold the corrected values,
    // not those asked for.
    for (const Case &c : cases) {
        WinSetWindowPos(frame(), NULLHANDLE, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
        pump();
        SWP swp;
        WinQueryWindowPos(frame(), &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{c.ex, c.ey, c.ecx, c.ecy})) << c.what;
        EXPECT_EQ((std::vector<LONG>{pHP->swpSpooler.x, pHP->swpSpooler.y, pHP->swpSpooler.cx, pHP->swpSpooler.cy}),
                  (std::vector<LONG>{c.ex, c.ey, c.ecx, c.ecy})) << c.what;
        RECTL rc, rcc;
        WinQueryWindowRect(client(), &rc);
        WinQueryWindowRect(cnr(), &rcc);
        EXPECT_EQ(rcc.xRight, rc.xRight) << "the list covers the client";
        EXPECT_EQ(rcc.yTop, rc.yTop);
    }
    // Back to the place and size the window had at the start, for the tests that follow.
    WinSetWindowPos(frame(), NULLHANDLE, 10, 20, 512, 153, SWP_MOVE | SWP_SIZE);
    pump();
}

std::vector<std::pair<ULONG, ULONG>> helpShown;

// Stands in for the help window: notes the panel asked for and its mode, and leaves the other
// messages to the default procedure.
MRESULT EXPENTRY FakeHelpProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_DISPLAY_HELP) {
        helpShown.push_back({LONGFROMMP(mp1), LONGFROMMP(mp2)});
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Spool, HelpAndTheSplitBarKeptAtTheEnd)
{
    WinRegisterClass(hab, "Test - Help", FakeHelpProc, 0, 0);
    HWND help = WinCreateWindow(HWND_OBJECT, "Test - Help", "", 0, 0, 0, 0, 0, HWND_OBJECT, HWND_TOP, 1, NULL, NULL);
    pHP->hwndHelp = help;
    WinSendMsg(client(), WM_COMMAND, MPFROMSHORT(ID_SPOOLERHELP), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    pump();
    // Taken out of the shared record before the window is destroyed, so that no dead handle stays
    // there.
    pHP->hwndHelp = NULLHANDLE;
    WinDestroyWindow(help);
    EXPECT_EQ(helpShown, (std::vector<std::pair<ULONG, ULONG>>{{258, HM_RESOURCEID}}));

    // The main window's WM_DESTROY at exit: the split bar where the user left it.
    ASSERT_TRUE(cupsd->queue("Q"));
    refresh();
    ASSERT_EQ(rows().size(), 1u);
    CNRINFO ci{};
    ci.xVertSplitbar = 173;
    // The flag limits the change to the split bar, so the empty rest of the structure is ignored.
    WinSendMsg(cnr(), CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_XVERTSPLITBAR));
    // Only the message is sent; the window itself stays and is used by the later tests.
    WinSendMsg(client(), WM_DESTROY, 0, 0);
    EXPECT_EQ(pHP->ulSplitbarPosition, 173u);
    EXPECT_TRUE(rows().empty()) << "the rows and their texts are freed";
    pHP->ulSplitbarPosition = 100;
}

TEST_F(Spool, ChangesRefreshTheShownWindowKeepingTheSelection)
{
    ASSERT_TRUE(cupsd->queue("Live"));
    int a = cupsd->submit("Live", "first");
    int subscriptions = logged("Create-Printer-Subscriptions");
    show();
    ASSERT_EQ(rows().size(), 1u);
    select(rows()[0]);
    // Pumps messages until the list has n rows or the limit is over, and returns the seconds
    // taken. The return value does not tell whether the rows came, so the callers check the count
    // afterwards.
    auto waitRows = [&](size_t n, double limit = 3.0) {
        auto t0 = std::chrono::steady_clock::now();
        while (rows().size() != n && std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < limit) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // Let the watcher subscribe before the change.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pump();
    int b = cupsd->submit("Live", "second");
    double took = waitRows(2);
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u) << "no refresh within 3 s";
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(r[0].job, (ULONG)a);
    EXPECT_TRUE(r[0].selected) << "the row that is still there keeps its selection";
    // Following the changes takes a single subscription, however many changes arrive through it.
    EXPECT_EQ(logged("Create-Printer-Subscriptions") - subscriptions, 1) << "one subscription, pulled";
    EXPECT_FALSE(r[1].selected);
    cupsd->run("cancel " + std::to_string(b));
    waitRows(1);
    EXPECT_EQ(rows().size(), 1u);

    // Hidden, it no longer follows: nothing changes until the next refresh.
    WinShowWindow(frame(), FALSE);
    // Gives the watcher time to notice that the window is hidden before the next job is submitted.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    pump();
    cupsd->submit("Live", "third");
    // Expected to run out: the new job must not appear within these 1.5 seconds.
    waitRows(2, 1.5);
    EXPECT_EQ(rows().size(), 1u);
    refresh();
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(Spool, SchedulerGoneStaleRowsAndOddNames)
{
    std::string longName(200, 'x');
    std::string comment = "Ünïcødé ";
    while (comment.size() < 1000)
        comment += "a very long comment ";
    ASSERT_TRUE(cupsd->queue("Odd", comment));
    int a = cupsd->submit("Odd", "Документ 文件 " + longName);
    showStill();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The text may be cut, so it is compared with as much of the comment as it has itself. An
    // empty text would pass this, hence the minimum length in the next check.
    EXPECT_EQ(r[0].col[2], comment.substr(0, r[0].col[2].size()));
    EXPECT_GT(r[0].col[2].size(), 100u);
    EXPECT_EQ(r[0].col[4].rfind("Документ 文件 ", 0), 0u);

    // A job that vanished after the list was made: the command fails, the
    // refresh shows the real state.
    cupsd->run("cancel -x " + std::to_string(a));
    // The old row can still be used here: the job went at the scheduler only, and the list has not
    // been refreshed since.
    select(r[0]);
    ASSERT_TRUE(contextCommand(screenPoint(r[0]), ID_SPOOLERHOLDJOB));
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].job, 0u) << "the queue's own row";

    // The scheduler goes away between commands: the list empties, nothing breaks.
    cupsd->submit("Odd", "kept");
    refresh();
    ASSERT_EQ(rows().size(), 1u);
    std::string dir = cupsd->dir();
    cupsd->run(os2test::PrivateCupsd::script() + " stop '" + dir + "'");
    // The row is still listed, but neither the command nor the refresh after it gets an answer.
    // The list is then emptied rather than left with old rows.
    ASSERT_TRUE(contextCommand(screenPoint(rows()[0]), ID_SPOOLERHOLDJOB));
    EXPECT_TRUE(rows().empty());
    refresh();
    EXPECT_TRUE(rows().empty());
    // Back again: the next refresh shows it (the scheduler kept its job).
    std::string out;
    // Started in the same directory, so it finds its queue and job again.
    ASSERT_EQ(cupsd->run(os2test::PrivateCupsd::script() + " start '" + dir + "'", &out), 0) << out;
    refresh();
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].col[4], "kept");
}

TEST_F(Spool, SchedulerThatStopsAnsweringEndsTheRefresh)
{
    ASSERT_TRUE(cupsd->queue("Q"));
    cupsd->submit("Q", "a");
    refresh();
    ASSERT_EQ(rows().size(), 1u);
    std::string pid;
    std::ifstream(cupsd->dir() + "/cupsd.pid") >> pid;
    // Without a process id the kill commands below would have no target.
    ASSERT_FALSE(pid.empty());
    // A stopped process keeps its socket but answers nothing, so the refresh cannot fail at once
    // as it does with a scheduler that is gone. Only a time limit ends it.
    cupsd->run("kill -STOP " + pid);
    auto t0 = std::chrono::steady_clock::now();
    refresh();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Woken before the checks, so that the scheduler runs again whatever they find.
    cupsd->run("kill -CONT " + pid);
    EXPECT_TRUE(rows().empty());
    EXPECT_LT(took, 25.0) << "the window waited " << took << " s";
    refresh();
    EXPECT_EQ(rows().size(), 1u) << "answering again, the list is back";
}

TEST_F(Spool, TenThousandJobs)
{
    ASSERT_TRUE(cupsd->queue("Big"));
    std::vector<int> ids = createJobs("Big", 10000);
    ASSERT_GT(ids.back(), 0) << cupsLastErrorString();
    WinShowWindow(frame(), TRUE);
    auto t0 = std::chrono::steady_clock::now();
    refresh();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 10000u);
    // The list keeps job numbers in 16 bits. An id of 70000 would show as 70000 - 65536 = 4464, so
    // the expected value is cut the same way.
    EXPECT_EQ(r.back().job, (ULONG)(USHORT)ids.back());
    EXPECT_EQ(r.back().col[6], "Paused, Normal");
    // The time is recorded with the results and not checked.
    RecordProperty("refresh_seconds", std::to_string(took));
    // The last of them held and released through the list.
    select(r.back());
    // The last row has to be scrolled into view before it can be clicked. The distance is far more
    // than the list's height, so the scroll ends at the bottom.
    WinSendMsg(cnr(), CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(1000000));
    pump();
    ASSERT_TRUE(contextCommand(screenPoint(rows().back()), ID_SPOOLERRELEASEJOB));
    EXPECT_NE(jobStates()[ids.back()], IPP_JSTATE_HELD);
    // Takes the thousands of jobs away at once instead of leaving them to whatever runs next.
    cupsd->run("cancel -a -x");
}

} // namespace
