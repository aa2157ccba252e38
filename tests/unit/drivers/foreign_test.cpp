// Foreign windows: batches from the window manager, what programs do on
// their own, and reports that always arrive after the driver call.
#include "sink.hpp"
#include "pmwin.h"
#include "bsedos.h"

#include <string>

namespace {

// Each test changes foreign windows of the memory driver, then compares the events in the
// recording sink with the records and stacking order the driver gives back. Changes come in two
// ways, and their timing differs. What a program does itself is expected in the sink as soon as
// the call returns. What the window manager asks for is queued, and gets there through
// deliverPending or, with automatic delivery on, from another thread. Tests therefore empty the
// sink after their setup, and either switch automatic delivery off or wait before they look.
RECTL rect(LONG x, LONG y, LONG cx, LONG cy) { return RECTL{x, y, x + cx, y + cy}; }

using os2::sameRect;

// Lists the ids in the order of enumForeign, topmost window first, so a test can compare the whole
// stack at once.
std::vector<ULONG> foreignOrder(os2test::MemoryDriver *md)
{
    std::vector<ULONG> ids;
    for (const os2::ForeignInfo &fi : md->enumForeign())
        ids.push_back(fi.id);
    return ids;
}

} // namespace

class ForeignTest : public MemoryDriverTest {
protected:
    // The new window goes on top: making A, B and C in turn gives the stack C, B, A. Its creation
    // events are already in the sink on return, so callers drop them with take before the part
    // they test.
    ULONG make(const char *title, RECTL rc)
    {
        os2test::ForeignSpec spec;
        spec.title = title;
        spec.rc = rc;
        spec.pid = 4242;
        return md->createForeign(spec);
    }
};

TEST_F(ForeignTest, CreationIsReportedWithTheRecord)
{
    ULONG a = make("One", rect(10, 10, 100, 100));
    auto evs = sink.take();
    // This has to be an ASSERT: with fewer events the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(RecordingSink::names(evs), "created stacking");
    EXPECT_EQ(evs[0].info.id, a);
    EXPECT_EQ(evs[0].info.title, "One");
    // make sets no class name, so this is the one a ForeignSpec starts with.
    EXPECT_EQ(evs[0].info.className, "XTerm");
    EXPECT_EQ(evs[0].info.pid, 4242u);
    EXPECT_TRUE(evs[0].info.visible);
    EXPECT_EQ(evs[1].ids, std::vector<ULONG>{a});
}

TEST_F(ForeignTest, BatchIsAppliedWholeAndReportedAfterTheCall)
{
    ULONG a = make("A", rect(10, 10, 100, 100));
    ULONG b = make("B", rect(50, 50, 100, 100));
    sink.take();
    // Must come before applyForeign, or the reports could be delivered before the checks for an
    // empty sink and for three pending reports.
    md->setAutoDeliver(false);

    // The stack is b, a at this point. Two of the three operations are for a, one changing its
    // rectangle and one its place, so the batch shows that the order is reported apart from the
    // window's record.
    std::vector<os2::ForeignOp> ops(3);
    ops[0].id = a;
    ops[0].fl = SWP_MOVE | SWP_SIZE;
    ops[0].rc = rect(200, 300, 400, 250);
    ops[1].id = b;
    ops[1].fl = SWP_HIDE;
    ops[2].id = a;
    ops[2].fl = SWP_ZORDER;
    ops[2].toTop = true;
    md->applyForeign(ops);

    EXPECT_TRUE(sink.take().empty()) << "nothing may reach the sink during the call";
    EXPECT_EQ(md->pendingReports(), 3u);
    md->deliverPending();
    auto evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "changed changed stacking") << "one report per window, then the order";
    EXPECT_EQ(evs[0].id, a);
    EXPECT_TRUE(sameRect(evs[0].info.rc, rect(200, 300, 400, 250)));
    EXPECT_EQ(evs[1].id, b);
    EXPECT_FALSE(evs[1].info.visible);
    EXPECT_EQ(evs[2].ids, (std::vector<ULONG>{a, b}));
    EXPECT_EQ(foreignOrder(md), (std::vector<ULONG>{a, b}));

    // Restacking into the order there already is reports nothing, or the
    // window manager's answer to the report would start it over again.
    md->applyForeign({ops[2]});
    // Window a is on top already, so activation moves nothing, and becoming active makes no report
    // of its own.
    md->activateForeign(a);
    EXPECT_EQ(md->pendingReports(), 0u);
}

TEST_F(ForeignTest, MoveSizeAndZorderVariants)
{
    ULONG a = make("A", rect(10, 10, 100, 50));
    ULONG b = make("B", rect(10, 10, 100, 50));
    ULONG c = make("C", rect(10, 10, 100, 50));     // stack: c b a
    struct Case {
        const char *what;
        os2::ForeignOp op;
        RECTL rcA;                  // a's rectangle afterwards
        std::vector<ULONG> order;   // afterwards, top first
    };
    // The last three arguments are the alternative targets of SWP_ZORDER; the other flags are used
    // with 0, false, false.
    auto op = [](ULONG id, ULONG fl, RECTL rc, ULONG behind, bool top, bool bottom) {
        os2::ForeignOp o;
        o.id = id;
        o.fl = fl;
        o.rc = rc;
        o.behindId = behind;
        o.toTop = top;
        o.toBottom = bottom;
        return o;
    };
    // The cases build on each other, so their order matters: each starts from the rectangle and
    // stack the one before left. Only the part of rc that the flag names counts. The move passes
    // 30, 40 with size 1 x 1 and a stays 100 x 50; the next case passes position 0, 0 with 70 x 20
    // and a stays at 30, 40.
    const Case cases[] = {
        {"move keeps the size", op(a, SWP_MOVE, rect(30, 40, 1, 1), 0, false, false), rect(30, 40, 100, 50), {c, b, a}},
        {"size keeps the position", op(a, SWP_SIZE, rect(0, 0, 70, 20), 0, false, false), rect(30, 40, 70, 20), {c, b, a}},
        {"to the top", op(a, SWP_ZORDER, RECTL{}, 0, true, false), rect(30, 40, 70, 20), {a, c, b}},
        {"behind another", op(a, SWP_ZORDER, RECTL{}, b, false, false), rect(30, 40, 70, 20), {c, b, a}},
        {"behind c", op(a, SWP_ZORDER, RECTL{}, c, false, false), rect(30, 40, 70, 20), {c, a, b}},
        {"to the bottom", op(c, SWP_ZORDER, RECTL{}, 0, false, true), rect(30, 40, 70, 20), {a, b, c}},
        {"activate raises", op(c, SWP_ACTIVATE, RECTL{}, 0, false, false), rect(30, 40, 70, 20), {c, a, b}},
        {"unknown ids are skipped", op(0x7777, SWP_MOVE | SWP_ZORDER, rect(0, 0, 1, 1), 0, true, false), rect(30, 40, 70, 20), {c, a, b}},
    };
    for (const Case &t : cases) {
        md->applyForeign({t.op});
        os2::ForeignInfo fi;
        ASSERT_TRUE(md->queryForeign(a, &fi));
        EXPECT_TRUE(sameRect(fi.rc, t.rcA)) << t.what;
        EXPECT_EQ(foreignOrder(md), t.order) << t.what;
    }
    // Still c from the "activate raises" case, as the unknown id after it changed nothing.
    EXPECT_EQ(md->activeForeign(), c);
    md->applyForeign({op(c, SWP_DEACTIVATE, RECTL{}, 0, false, false)});
    EXPECT_EQ(md->activeForeign(), 0u);
}

TEST_F(ForeignTest, MinimizeMaximizeRestoreReturnToTheNormalRectangle)
{
    const RECTL normal = rect(100, 120, 300, 200);
    ULONG a = make("A", normal);
    os2::ForeignInfo fi;
    // Applies one flag to a and reads the record back into the shared fi, so the checks after each
    // call see the new state.
    auto apply = [&](ULONG fl) {
        os2::ForeignOp o;
        o.id = a;
        o.fl = fl;
        md->applyForeign({o});
        EXPECT_TRUE(md->queryForeign(a, &fi));
    };
    apply(SWP_MAXIMIZE);
    EXPECT_TRUE(fi.maximized);
    EXPECT_TRUE(sameRect(fi.rc, rect(0, 0, screen.cx, screen.cy)));
    // Minimizing from the maximized state must not replace the saved rectangle with the full
    // screen, as the single restore below has to lead back to normal.
    apply(SWP_MINIMIZE);
    EXPECT_TRUE(fi.minimized);
    EXPECT_FALSE(fi.maximized);
    apply(SWP_RESTORE);
    EXPECT_FALSE(fi.minimized);
    EXPECT_FALSE(fi.maximized);
    EXPECT_TRUE(sameRect(fi.rc, normal)) << "back to the rectangle before maximizing";

    // The program iconifies itself; activation brings it back, on top.
    make("B", rect(0, 0, 10, 10));
    // Flushes the reports still queued from the three apply calls, which would otherwise be mixed
    // with the events checked below.
    md->deliverPending();
    sink.take();
    ASSERT_TRUE(md->setForeignState(a, true, false));
    md->activateForeign(a);
    // The activation is reported from another thread, so the test waits for all three events
    // before taking them.
    ASSERT_TRUE(sink.waitFor(3));
    auto evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "changed changed stacking");
    // An event carries the record as it was when reported: this one still says minimized although
    // a has been restored since.
    EXPECT_TRUE(evs[0].info.minimized);
    EXPECT_FALSE(evs[1].info.minimized);
    EXPECT_EQ(md->activeForeign(), a);
}

TEST_F(ForeignTest, ReportsOfDriverCallsComeFromTheDriverThread)
{
    ULONG a = make("A", rect(0, 0, 50, 50));
    sink.take();
    os2::ForeignOp o;
    o.id = a;
    o.fl = SWP_MOVE;
    o.rc = rect(5, 5, 0, 0);
    md->applyForeign({o});
    // No deliverPending here: the report has to arrive by automatic delivery, which is what the
    // thread check below is about.
    ASSERT_TRUE(sink.waitFor(1));
    auto evs = sink.take();
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0].what, "changed");
    EXPECT_NE(evs[0].thread, std::this_thread::get_id());
}

TEST_F(ForeignTest, CloseIsObeyedUnlessTheProgramRefuses)
{
    ULONG a = make("Quiet", rect(0, 0, 50, 50));
    ULONG b = make("Stubborn", rect(0, 0, 50, 50));
    ASSERT_TRUE(md->setForeignIgnoresClose(b, true));
    // Makes a the active window, so that its closing can be seen to reset activeForeign to 0.
    md->activateForeign(a);
    md->deliverPending();
    sink.take();
    md->setAutoDeliver(false);

    md->closeForeign(a);
    md->closeForeign(b);
    EXPECT_TRUE(sink.take().empty());
    md->deliverPending();
    auto evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "destroyed");
    EXPECT_EQ(evs[0].id, a);
    // With a null record pointer queryForeign only tells whether the id exists.
    EXPECT_FALSE(md->queryForeign(a, nullptr));
    EXPECT_EQ(md->activeForeign(), 0u) << "the active window went away";
    EXPECT_TRUE(md->queryForeign(b, nullptr));
    // The refused request makes no event; it shows only in this count.
    EXPECT_EQ(md->closeRequests(b), 1u);
    EXPECT_EQ(foreignOrder(md), std::vector<ULONG>{b});
}

TEST_F(ForeignTest, ProgramChangesAreReportedOnlyWhenSomethingChanged)
{
    ULONG a = make("A", rect(0, 0, 50, 50));
    ULONG b = make("B", rect(0, 0, 50, 50));
    sink.take();
    EXPECT_TRUE(md->setForeignTitle(a, "A - renamed"));
    // Repeating the title, like raising a twice below, still returns true but adds no event: six
    // calls give four reports.
    EXPECT_TRUE(md->setForeignTitle(a, "A - renamed"));
    EXPECT_TRUE(md->setForeignRect(a, rect(1, 2, 3, 4)));
    EXPECT_TRUE(md->setForeignSwitchFlags(a, true, false));
    EXPECT_TRUE(md->raiseForeign(a));
    EXPECT_TRUE(md->raiseForeign(a));
    auto evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "changed changed changed stacking");
    EXPECT_EQ(evs[3].ids, (std::vector<ULONG>{a, b}));
    EXPECT_EQ(evs[0].info.title, "A - renamed");
    EXPECT_TRUE(sameRect(evs[1].info.rc, rect(1, 2, 3, 4)));
    EXPECT_FALSE(evs[2].info.jumpable);

    EXPECT_TRUE(md->destroyForeign(a));
    evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "destroyed");
    // The braced list is evaluated from left to right, so all five calls have run on the destroyed
    // id before the first result is checked.
    for (bool ok : {md->setForeignTitle(a, "x"), md->setForeignRect(a, rect(0, 0, 1, 1)), md->raiseForeign(a),
                    md->destroyForeign(a), md->queryForeign(a, nullptr)})
        EXPECT_FALSE(ok) << "a stale id fails";
    EXPECT_TRUE(sink.take().empty());
}

TEST_F(ForeignTest, ResetDestroysForeignWindowsAndClearsRecords)
{
    ULONG a = make("A", rect(0, 0, 50, 50));
    // The bell and the key grab leave entries behind, so the empty log and list after reset prove
    // something.
    md->bell(440, 100);
    EXPECT_TRUE(md->grabKey(VK_F1, 0, KC_CTRL));
    sink.take();
    md->reset();
    auto evs = sink.take();
    ASSERT_EQ(RecordingSink::names(evs), "destroyed");
    EXPECT_EQ(evs[0].id, a);
    EXPECT_TRUE(md->enumForeign().empty());
    EXPECT_EQ(md->bellLog().count, 0u);
    EXPECT_TRUE(md->grabbedKeys().empty());
}

TEST_F(MemoryDriverTest, DisplayLossIsReportedOnce)
{
    md->loseDisplay();
    md->loseDisplay();
    EXPECT_EQ(RecordingSink::names(sink.take()), "lost");
    // After a reset the loss can be reported again, once more.
    md->reset();
    md->loseDisplay();
    EXPECT_EQ(RecordingSink::names(sink.take()), "lost");
}
