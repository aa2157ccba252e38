// Containers in details view: columns and records through the CM_*
// messages (the sequences a list that is rebuilt on every refresh relies
// on), pointers the container did not give out, the three selection
// modes, the context menu, the split bar, scrolling, the font and what a
// change repaints.
#include "ctltest.hpp"
#include "os2test_driver.h"
#include "os2test_gpi.h"
#include "snapshot.hpp"

#include <cstring>
#include <set>
#include <string>

using namespace ctltest;

namespace {

// A row as an application lays it out: the mini record, then its texts.
struct ROW {
    // The mini record has to stay the first member: a ROW pointer is cast to PRECORDCORE and back
    // throughout, which works only while both name the same address.
    MINIRECORDCORE core;
    PSZ apsz[3];
    ULONG ulNumber;
};
// Holds the texts directly behind a 28-byte mini record. The column offsets are counted from here,
// so with four-byte pointers the three columns read at 28, 32 and 36.
static_assert(offsetof(ROW, apsz) == 28);

class CnrTest : public Controls {
protected:
    // Makes a container with id 260 in details view with three text columns, two left of the split
    // bar and one right of it. Each call refills fields, so after a second call that vector
    // describes the newer container only.
    HWND cnr(ULONG style = CCS_MINIRECORDCORE | CCS_READONLY | CCS_MULTIPLESEL, LONG cx = 400, LONG cy = 200)
    {
        HWND h = make(WC_CONTAINER, "", style, 10, 10, cx, cy, 260);
        fields.clear();
        // The three columns come back as one chain linked through pNextFieldInfo. The loop follows
        // that chain, while first keeps its head for the insert message.
        PFIELDINFO f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(h, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(3), 0));
        static PCSZ titles[3] = {"Queue", "Queue\nStatus", "Job\nNumber"};
        PFIELDINFO first = f;
        for (int i = 0; i < 3 && f; ++i, f = f->pNextFieldInfo) {
            f->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | (i == 2 ? CFA_RIGHT : 0);
            f->pTitleData = (PVOID)titles[i];
            // Tells the container where in a record the column finds its string pointer; the
            // second column gets 28 + 4 = 32, which is apsz[1].
            f->offStruct = offsetof(ROW, apsz) + i * sizeof(PSZ);
            fields.push_back(f);
        }
        // Puts the whole chain in front of any existing column. The reply is the number of columns
        // the container then holds, hence 3.
        FIELDINFOINSERT fii{sizeof fii, (PFIELDINFO)CMA_FIRST, TRUE, 3};
        EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fii))), 3);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
        // Names the last column of the left pane, so the two queue columns stay left and the job
        // number goes right.
        ci.pFieldInfoLast = fields[1];
        ci.xVertSplitbar = 150;
        // Only the members named by the flags are taken over; the rest of ci is zero and must not
        // be flagged by accident.
        EXPECT_TRUE(WinSendMsg(h, CM_SETCNRINFO, MPFROMP(&ci),
                               MPFROMLONG(CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR)));
        return h;
    }
    // Allocates, fills and inserts one record. The order argument is CMA_FIRST, CMA_END or the
    // record to insert behind. The record keeps the bare string pointers, so the strings must live
    // as long as the record does.
    ROW *add(HWND h, PCSZ a, PCSZ b, PCSZ num, PRECORDCORE order = (PRECORDCORE)CMA_END)
    {
        // The message wants the bytes beyond the mini record, not the full size: three pointers
        // and one ULONG, 16 with four-byte pointers.
        ROW *r = (ROW *)PVOIDFROMMR(WinSendMsg(h, CM_ALLOCRECORD, MPFROMLONG(sizeof(ROW) - sizeof(MINIRECORDCORE)), MPFROMSHORT(1)));
        EXPECT_TRUE(r);
        texts.push_back(a);
        texts.push_back(b);
        texts.push_back(num);
        r->apsz[0] = (PSZ)a;
        r->apsz[1] = (PSZ)b;
        r->apsz[2] = (PSZ)num;
        RECORDINSERT ri{sizeof ri, order, NULL, TRUE, CMA_TOP, 1};
        WinSendMsg(h, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
        return r;
    }
    // Builds all strings before the first record takes a pointer. Growing the vectors can move the
    // strings, and a short string carries its characters inside the object, so a c_str() taken
    // earlier would dangle. For the same reason a later fill() can invalidate the texts of rows
    // from an earlier one.
    void fill(HWND h, int n)
    {
        for (int i = 0; i < n; ++i) {
            names.push_back("Queue " + std::to_string(i));
            nums.push_back(std::to_string(i));
        }
        // Uses only the strings just appended: after a second fill of 8 the vectors hold 16
        // entries, and 16 - 8 makes index 8 the first.
        for (int i = 0; i < n; ++i)
            add(h, names[names.size() - n + i].c_str(), "Active", nums[nums.size() - n + i].c_str());
    }
    // Reads the item order by asking for the first record and then for the one after each hit,
    // until the container answers null.
    std::vector<ROW *> order(HWND h)
    {
        std::vector<ROW *> v;
        ROW *r = (ROW *)PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
        // A refused record pointer is answered with -1 rather than null, so both have to end the
        // walk.
        while (r && (LONG)(intptr_t)r != -1) {
            v.push_back(r);
            r = (ROW *)PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
        }
        return v;
    }
    // Every query searches on from the record it is given, so passing the last hit back finds the
    // next selected one. CMA_FIRST starts at the top and null ends the search.
    std::vector<ROW *> selected(HWND h)
    {
        std::vector<ROW *> v;
        PVOID p = (PVOID)CMA_FIRST;
        while ((p = PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORDEMPHASIS, MPFROMP(p), MPFROMSHORT(CRA_SELECTED)))) != nullptr)
            v.push_back((ROW *)p);
        return v;
    }
    // Rectangle of a record in window coordinates, for the pane left of the split bar or, with
    // right set, the pane on its other side.
    RECTL rect(HWND h, ROW *r, bool right = false)
    {
        QUERYRECORDRECT q{sizeof q, (PRECORDCORE)r, right, 0};
        RECTL rc{};
        EXPECT_TRUE(WinSendMsg(h, CM_QUERYRECORDRECT, MPFROMP(&rc), MPFROMP(&q)));
        return rc;
    }
    // Centre of the row's part in the left pane, a point where a click hits the row and neither
    // the split bar nor the right pane.
    POINTL mid(HWND h, ROW *r) { RECTL rc = rect(h, r); return {(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2}; }
    CNRINFO info(HWND h)
    {
        CNRINFO ci;
        // Filled with a pattern instead of zeros, so a member the container leaves unwritten
        // cannot pass for a genuine zero.
        memset(&ci, 0xee, sizeof ci);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci))), 92);
        return ci;
    }
    // For this code mp2 carries the record pointer, or 0 when the point hits no record; the values
    // come in the order of the requests.
    std::vector<ULONG> contextNotes()
    {
        std::vector<ULONG> v;
        for (const Note &n : notes(WM_CONTROL))
            if (n.code == CN_CONTEXTMENU)
                v.push_back(n.extra);
        return v;
    }
    std::vector<PFIELDINFO> fields;
    // Own the characters that records made by fill() point to.
    std::vector<std::string> names, nums;
    std::vector<PCSZ> texts;
};

TEST_F(CnrTest, ColumnsRecordsAndTheirOrder)
{
    HWND h = cnr();
    CNRINFO ci = info(h);
    EXPECT_EQ(ci.cb, 92u);
    EXPECT_EQ(ci.cFields, 3u);
    EXPECT_EQ(ci.pFieldInfoLast, fields[1]);
    EXPECT_EQ(ci.xVertSplitbar, 150);
    EXPECT_EQ(ci.flWindowAttr, (ULONG)(CV_DETAIL | CA_DETAILSVIEWTITLES));
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(h, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST))), fields[0]);
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(h, CM_QUERYDETAILFIELDINFO, MPFROMP(fields[0]), MPFROMSHORT(CMA_NEXT))), fields[1]);

    // Records come zeroed, linked, with the mini record's size.
    ROW *two = (ROW *)PVOIDFROMMR(WinSendMsg(h, CM_ALLOCRECORD, MPFROMLONG(16), MPFROMSHORT(2)));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->core.cb, sizeof(MINIRECORDCORE));
    ASSERT_TRUE(two->core.preccNextRecord);
    EXPECT_EQ(two->apsz[0], nullptr);
    // CM_FREERECORD takes an array of pointers, so the linked pair is collected into one. Both may
    // be freed here because neither was ever inserted.
    PRECORDCORE pair[2] = {(PRECORDCORE)two, (PRECORDCORE)two->core.preccNextRecord};
    EXPECT_TRUE(WinSendMsg(h, CM_FREERECORD, MPFROMP(pair), MPFROMSHORT(2)));

    // The inserts build the order step by step: b, then b d, then a b d with a put first, and a b
    // c d with c put behind b.
    ROW *b = add(h, "b", "x", "2");
    ROW *d = add(h, "d", "x", "4");
    ROW *a = add(h, "a", "x", "1", (PRECORDCORE)CMA_FIRST);
    ROW *c = add(h, "c", "x", "3", (PRECORDCORE)b);
    EXPECT_EQ(order(h), (std::vector<ROW *>{a, b, c, d}));
    EXPECT_EQ(info(h).cRecords, 4u);
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER))), d);
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, MPFROMP(c), MPFROM2SHORT(CMA_PREV, CMA_ITEMORDER))), b);

    // The list as a refresh empties it: the first, again and again.
    int removed = 0;
    PRECORDCORE p;
    while ((p = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))))) {
        // The reply counts the records still there: 3 after the first removal, then 2, 1 and 0.
        // CMA_FREE also releases the record, so p must not be used afterwards.
        LONG left = LONGFROMMR(WinSendMsg(h, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE)));
        EXPECT_EQ(left, 3 - removed);
        // Bounds the loop, which would never end if a removal were answered but left the record in
        // place.
        ASSERT_LT(++removed, 10);
    }
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(info(h).cRecords, 0u);
}

TEST_F(CnrTest, PointersItDidNotGiveOutAreRefused)
{
    HWND h = cnr();
    HWND other = cnr();
    ROW *mine = add(h, "a", "b", "1");
    ROW *theirs = add(other, "x", "y", "2");
    ROW stack{};
    // A genuine record of another container must be refused as well, so ownership is checked per
    // container; the stack address below was never allocated by either.
    PRECORDCORE p = (PRECORDCORE)theirs;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE))), -1);
    p = (PRECORDCORE)&stack;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE))), -1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_QUERYRECORD, MPFROMP(&stack), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))), -1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_QUERYRECORDEMPHASIS, MPFROMP(theirs), MPFROMSHORT(CRA_SELECTED))), -1);
    EXPECT_FALSE(WinSendMsg(h, CM_SETRECORDEMPHASIS, MPFROMP(&stack), MPFROM2SHORT(TRUE, CRA_SELECTED)));
    // Inserted twice, freed while inserted, a record removed then named again.
    RECORDINSERT ri{sizeof ri, (PRECORDCORE)CMA_END, NULL, TRUE, CMA_TOP, 1};
    // The record is already in the list through add(), so the count in the reply is 0.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_INSERTRECORD, MPFROMP(mine), MPFROMP(&ri))), 0);
    p = (PRECORDCORE)mine;
    EXPECT_FALSE(WinSendMsg(h, CM_FREERECORD, MPFROMP(&p), MPFROMSHORT(1)));
    // Here 0 is success, with no records left, while -1 in the next line is the refusal of a
    // pointer the container no longer knows.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE))), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE))), -1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, CM_QUERYCNRINFO, 0, MPFROMSHORT(92))), 0);
    EXPECT_FALSE(WinSendMsg(h, CM_SETCNRINFO, 0, MPFROMLONG(CMA_FLWINDOWATTR)));
    // A column offset beyond the record shows nothing rather than reading past it.
    fields[0]->offStruct = 4096;
    // The column changed above belongs to the second container, because its cnr() call refilled
    // fields. That is why this one is invalidated and pumped: the paint is what would read at the
    // bad offset.
    WinSendMsg(other, CM_INVALIDATEDETAILFIELDINFO, 0, 0);
    pump();
    EXPECT_EQ(order(other).size(), 1u);
}

TEST_F(CnrTest, SelectionByMouseAndKeyboard)
{
    struct Case {
        ULONG style;
        const char *what;
        // rows selected after: click 1, ctrl+click 3, shift+click 5, down, space
        std::set<int> afterClick, afterCtrl, afterShift, afterSpace;
    };
    // The styles differ most at shift+click on row 5. Multiple selection adds 3 to 5 and keeps 1,
    // extended selection replaces everything with 3 to 5, and single selection leaves 5 alone.
    // Space on row 6 then adds it in the first mode and leaves it as the sole selection in the
    // others.
    const Case cases[] = {
        {CCS_MULTIPLESEL, "multiple", {1}, {1, 3}, {1, 3, 4, 5}, {1, 3, 4, 5, 6}},
        {CCS_EXTENDSEL, "extended", {1}, {1, 3}, {3, 4, 5}, {6}},
        {0, "single", {1}, {3}, {5}, {6}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        HWND h = cnr(CCS_MINIRECORDCORE | k.style);
        fill(h, 8);
        std::vector<ROW *> rows = order(h);
        // Turns the selected records into row numbers so they compare with the table; a record
        // missing from rows would show up as 8, one past the last row.
        auto sel = [&] {
            std::set<int> s;
            for (ROW *r : selected(h))
                s.insert(std::find(rows.begin(), rows.end(), r) - rows.begin());
            return s;
        };
        POINTL p = mid(h, rows[1]);
        click(h, p.x, p.y);
        EXPECT_EQ(sel(), k.afterClick);
        p = mid(h, rows[3]);
        click(h, p.x, p.y, KC_CTRL);
        EXPECT_EQ(sel(), k.afterCtrl);
        p = mid(h, rows[5]);
        click(h, p.x, p.y, KC_SHIFT);
        EXPECT_EQ(sel(), k.afterShift);
        // Down takes the cursor from row 5 to row 6 and Space acts there, so the cursor check
        // below expects row 6 in every mode.
        press(h, VK_DOWN);
        press(h, VK_SPACE);
        EXPECT_EQ(sel(), k.afterSpace);
        EXPECT_EQ(PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORDEMPHASIS, MPFROMP(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))), rows[6]);
        // Goes before the next round, whose fill() may move the strings these records point to.
        WinDestroyWindow(h);
    }
    // Every change of a record's emphasis is told to the owner.
    bool any = false;
    // The notes of all three rounds are still in the list, as only SetUp() clears it; one
    // CN_EMPHASIS from id 260 is enough to pass.
    for (const Note &n : notes(WM_CONTROL))
        any |= n.id == 260 && n.code == CN_EMPHASIS;
    EXPECT_TRUE(any);
}

TEST_F(CnrTest, ContextMenuAndEnterNameTheRecord)
{
    HWND h = cnr();
    fill(h, 3);
    std::vector<ROW *> rows = order(h);
    POINTL p = mid(h, rows[2]);
    WinSendMsg(h, WM_CONTEXTMENU, MPFROM2SHORT(p.x, p.y), MPFROMSHORT(TRUE));
    // Below the last row, in the titles, on the split bar: no record.
    RECTL last = rect(h, rows[2]);
    // Window y grows upward, so subtracting 30 from the bottom of the last row lands in the empty
    // space beneath it.
    WinSendMsg(h, WM_CONTEXTMENU, MPFROM2SHORT(p.x, last.yBottom - 30), MPFROMSHORT(TRUE));
    // In a window 200 high, 190 lies ten pels under the top edge, where the titles are.
    WinSendMsg(h, WM_CONTEXTMENU, MPFROM2SHORT(p.x, 200 - 10), MPFROMSHORT(TRUE));
    // One pel of border, the bar position 150 and 2 more give 153, inside the bar's six pels from
    // 151 to 156.
    WinSendMsg(h, WM_CONTEXTMENU, MPFROM2SHORT(1 + 150 + 2, p.y), MPFROMSHORT(TRUE));
    EXPECT_EQ(contextNotes(), (std::vector<ULONG>{(ULONG)rows[2], 0, 0, 0}));
    EXPECT_TRUE(selected(h).empty()) << "the context menu selects nothing by itself";

    // From the keyboard: the cursored record.
    gNotes.clear();
    // The click moves the cursor to row 0, and Shift+F10 then has to report that row without any
    // mouse position.
    p = mid(h, rows[0]);
    click(h, p.x, p.y);
    press(h, VK_F10, 0, KC_SHIFT);
    EXPECT_EQ(contextNotes(), (std::vector<ULONG>{(ULONG)rows[0]}));

    gNotes.clear();
    p = mid(h, rows[1]);
    // The double click is sent by itself, with no single click before it, and must lead to exactly
    // one CN_ENTER.
    WinSendMsg(h, WM_BUTTON1DBLCLK, MPFROM2SHORT(p.x, p.y), MPFROM2SHORT(0, 0));
    std::vector<Note> enter;
    for (const Note &n : notes(WM_CONTROL))
        if (n.code == CN_ENTER)
            enter.push_back(n);
    ASSERT_EQ(enter.size(), 1u);
}

TEST_F(CnrTest, SplitBarIsDraggedAndKeptInside)
{
    HWND h = cnr();
    fill(h, 3);
    ROW *r = order(h)[0];
    LONG rightBefore = rect(h, r, true).xLeft;
    // The right pane begins behind the border of 1, the bar position of 150 and the bar's own
    // width of 6, at 157.
    EXPECT_EQ(rightBefore, 1 + 150 + 6);
    // Grab the bar in its middle, drag 40 pels to the right.
    mouseDown(h, 1 + 150 + 3, 100);
    // The bar keeps the distance to the point where it was grabbed: the pointer goes from 154 to
    // 194, so the position goes from 150 to 190.
    mouseMove(h, 1 + 190 + 3, 100);
    mouseUp(h, 1 + 190 + 3, 100);
    EXPECT_EQ(info(h).xVertSplitbar, 190);
    EXPECT_EQ(rect(h, r, true).xLeft, rightBefore + 40);
    EXPECT_EQ(rect(h, r, false).xRight, 1 + 190);
    // Far past the right edge: the bar stays in the window.
    mouseDown(h, 1 + 190 + 3, 100);
    mouseMove(h, 2000, 100);
    mouseUp(h, 2000, 100);
    LONG x = info(h).xVertSplitbar;
    EXPECT_GT(x, 190);
    // The furthest position leaves room for both borders, the vertical scroll bar and the six pels
    // of the split bar itself.
    EXPECT_LE(x, 400 - 2 - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) - 6);
    EXPECT_TRUE(selected(h).empty()) << "dragging the bar selects no row";
}

TEST_F(CnrTest, ScrollsBothWaysAndFollowsItsFont)
{
    // Small enough that forty rows cannot fit, so there is something to scroll.
    HWND h = cnr(CCS_MINIRECORDCORE | CCS_MULTIPLESEL, 300, 150);
    fill(h, 40);
    std::vector<ROW *> rows = order(h);
    RECTL view;
    WinSendMsg(h, CM_QUERYVIEWPORTRECT, MPFROMP(&view), MPFROM2SHORT(CMA_WINDOW, FALSE));
    // Row height in the first font. It serves as the scroll step here and as the measure the
    // larger font has to exceed at the end.
    LONG rowH = rect(h, rows[0]).yTop - rect(h, rows[0]).yBottom;
    EXPECT_EQ(rect(h, rows[0]).yTop, view.yTop);
    WinSendMsg(h, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(5 * rowH));
    EXPECT_EQ(rect(h, rows[5]).yTop, view.yTop);
    // The keyboard brings the cursor into view.
    press(h, VK_END);
    // Only asks that the last row lies wholly inside the viewport, not that it touches the bottom
    // edge.
    EXPECT_GE(rect(h, rows[39]).yBottom, view.yBottom);
    EXPECT_LE(rect(h, rows[39]).yTop, view.yTop);
    press(h, VK_HOME);
    EXPECT_EQ(rect(h, rows[0]).yTop, view.yTop);

    // The right column group is narrow: it scrolls on its own.
    CNRINFO ci{};
    ci.xVertSplitbar = 230;
    // Flagging the split bar alone keeps the details view and the columns, although ci is
    // otherwise zero.
    WinSendMsg(h, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_XVERTSPLITBAR));
    pump();
    RECTL before = rect(h, rows[0], true), left = rect(h, rows[0], false);
    WinSendMsg(h, WM_HSCROLL, MPFROMSHORT(0x7ffc), MPFROM2SHORT(0, SB_LINERIGHT));
    WinSendMsg(h, WM_HSCROLL, MPFROMSHORT(0x7ffd), MPFROM2SHORT(0, SB_LINERIGHT));
    pump();
    EXPECT_EQ(rect(h, rows[0], true).xLeft, before.xLeft) << "the pane stays; its columns move";
    EXPECT_EQ(rect(h, rows[0], false).xLeft, left.xLeft);

    // A bigger font makes taller rows and titles.
    WinSetPresParam(h, PP_FONTNAMESIZE, 8, (PVOID) "14.Helv");
    pump();
    EXPECT_GT(rect(h, rows[0]).yTop - rect(h, rows[0]).yBottom, rowH);
}

TEST_F(CnrTest, PaintsTitlesSplitBarAndOnlyWhatChanged)
{
    HWND h = cnr(CCS_MINIRECORDCORE | CCS_READONLY | CCS_MULTIPLESEL, 440, 200);
    static const char *const q[] = {"LASER", "LASER", "Draft", "Photo"};
    static const char *const s[] = {"Active", "Active", "Paused", "Error"};
    static const char *const n[] = {"   7", "  12", "", "1234"};
    std::vector<ROW *> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(add(h, q[i], s[i], n[i]));
    WinSendMsg(h, CM_SETRECORDEMPHASIS, MPFROMP(rows[1]), MPFROM2SHORT(TRUE, CRA_SELECTED));
    // The journal starts before the pump so that it catches the first full paint.
    os2test::gpiJournalStart();
    pump();
    // Collects the strings drawn in this container alone; the prefix test accepts every call whose
    // name begins with GpiCharString.
    auto drawn = [&] {
        std::vector<std::string> v;
        for (const os2test::GpiCall &c : os2test::gpiJournal())
            if (c.hwnd == h && c.call.rfind("GpiCharString", 0) == 0)
                v.push_back(c.text);
        return v;
    };
    std::vector<std::string> all = drawn();
    // Whole strings are compared, so finding Status and Number also shows that each line of a
    // two-line title is drawn separately.
    for (const char *t : {"Queue", "Status", "Job", "Number", "LASER", "Paused", "1234"})
        EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << t << "\n" << os2test::gpiJournalDump();
    std::string path = os2test::snapshotWindow(h, "container_details");
    EXPECT_FALSE(path.empty());

    // The split bar is drawn in the button face at its place.
    Screen sc;
    SWP swp;
    WinQueryWindowPos(h, &swp);
    POINTL o{swp.x + 20, swp.y + 20};   // the owner is at (20, 20)
    // The top byte is masked off because Screen::pixel() returns 24-bit colours.
    ULONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0) & 0xffffff;
    // The container stands at 10, 10 in the owner, which makes its origin 30, 30 on the screen;
    // the pixel tested is 184, 130, in the middle of the bar.
    EXPECT_EQ(sc.pixel(o.x + 1 + 150 + 3, o.y + 100), face);

    // Selecting one more row repaints that row and nothing of the others.
    os2test::gpiJournalClear();
    // The journal was emptied just before, so drawn() now shows this repaint alone. Row 1 is
    // selected already and shares its text with row 0, so a single LASER would reveal a needless
    // repaint.
    WinSendMsg(h, CM_SETRECORDEMPHASIS, MPFROMP(rows[3]), MPFROM2SHORT(TRUE, CRA_SELECTED));
    pump();
    std::vector<std::string> again = drawn();
    EXPECT_NE(std::find(again.begin(), again.end(), "Photo"), again.end());
    EXPECT_EQ(std::find(again.begin(), again.end(), "Queue"), again.end()) << "titles painted again";
    EXPECT_EQ(std::find(again.begin(), again.end(), "LASER"), again.end()) << "other rows painted again";
    os2test::gpiJournalStop();
}

} // namespace
