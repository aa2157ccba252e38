// The switch list: our frames' entries, other programs' windows, the
// SWBLOCK layout the callers size by hand, and switching.
#include "frame_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the window list through the handles and return codes an application sees. Every test
// starts from a reset driver, then makes frames, foreign windows or entries without a window, and
// pumps messages after foreign windows change so that the list has caught up before it is read.
// readList copies the whole list into a vector, and findTitle picks one entry out of it by title.
// The switch handle ties the calls together: whether it comes from an add, a list entry or a
// window query, it is what the change, remove and switch calls take.
class SwitchList : public FrameTest {
protected:
    void SetUp() override { os2test::resetDriver(); }
};

std::vector<SWENTRY> readList()
{
    // A null buffer asks only for the number of entries, which sizes the buffer for the second
    // call. Three entries need 3 * 100 + 4 = 304 bytes; an empty list still needs the 4 bytes of
    // the count.
    ULONG n = WinQuerySwitchList(0, nullptr, 0);
    // The callers' own sizing: a count, then 100 bytes per entry.
    std::vector<BYTE> buf(n * 100 + 4);
    PSWBLOCK pswb = (PSWBLOCK)buf.data();
    ULONG got = WinQuerySwitchList(0, pswb, (ULONG)buf.size());
    EXPECT_EQ(got, n);
    EXPECT_EQ(pswb->cswentry, n);
    // The entries are copied out because buf is freed on return.
    return std::vector<SWENTRY>(pswb->aswentry, pswb->aswentry + got);
}

// Matches the whole title, case included, and returns the first hit or null. The result points
// into v, so it is valid only until v is reassigned or destroyed.
const SWENTRY *findTitle(const std::vector<SWENTRY> &v, const char *title)
{
    for (const SWENTRY &e : v)
        if (std::strcmp(e.swctl.szSwtitle, title) == 0)
            return &e;
    return nullptr;
}

TEST_F(SwitchList, HoldsOurFramesAndForeignWindows)
{
    ULONG fcf = FCF_TITLEBAR | FCF_TASKLIST;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Alpha", 0, 0, 0, nullptr);
    ASSERT_TRUE(hwndFrame);
    // Same title bar but no FCF_TASKLIST: that flag alone decides whether the frame is listed.
    ULONG fcfNoList = FCF_TITLEBAR;
    HWND hwndUnlisted = WinCreateStdWindow(HWND_DESKTOP, 0, &fcfNoList, kClientClass, "Unlisted", 0, 0, 0, nullptr);
    ULONG idTerm = os2test::createForeign("XTerm", "xterm one", RECTL{10, 10, 300, 200}, 4242, true, true, false);
    ULONG idHidden = os2test::createForeign("Panel", "panel", RECTL{0, 0, 50, 50}, 4243, true, false, true);
    os2test::pumpMessages();

    std::vector<SWENTRY> v = readList();
    const SWENTRY *alpha = findTitle(v, "Alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->swctl.hwnd, hwndFrame);
    EXPECT_EQ(alpha->swctl.fbJump, (ULONG)SWL_JUMPABLE);
    EXPECT_EQ(alpha->swctl.uchVisibility, (ULONG)SWL_VISIBLE);
    EXPECT_EQ(WinQuerySwitchHandle(hwndFrame, 0), alpha->hswitch);
    // A child of the frame finds the frame's entry too.
    EXPECT_EQ(WinQuerySwitchHandle(WinWindowFromID(hwndFrame, FID_CLIENT), 0), alpha->hswitch);
    EXPECT_FALSE(findTitle(v, "Unlisted"));

    const SWENTRY *term = findTitle(v, "xterm one");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->swctl.hwnd, os2test::foreignHwnd(idTerm));
    EXPECT_EQ(term->swctl.idProcess, 4242u);
    EXPECT_EQ(term->swctl.fbJump, (ULONG)SWL_NOTJUMPABLE);
    EXPECT_FALSE(findTitle(v, "panel")) << "not in the switch list";

    // A renamed foreign window is seen with its new title, a destroyed one
    // and a destroyed frame are gone.
    os2test::memoryDriver().setForeignTitle(idTerm, "xterm renamed");
    os2test::pumpMessages();
    // Reassigning v leaves alpha and term dangling, so from here on only fresh lookups are used.
    v = readList();
    EXPECT_TRUE(findTitle(v, "xterm renamed"));
    os2test::destroyForeign(idTerm);
    WinDestroyWindow(hwndFrame);
    os2test::pumpMessages();
    v = readList();
    EXPECT_FALSE(findTitle(v, "xterm renamed"));
    EXPECT_FALSE(findTitle(v, "Alpha"));
    EXPECT_FALSE(WinQuerySwitchHandle(hwndFrame, 0));
    os2test::destroyForeign(idHidden);
    WinDestroyWindow(hwndUnlisted);
}

TEST_F(SwitchList, ShortBufferGetsWhatFits)
{
    // hwnd stays 0, so both entries stand for no window and go away only by the explicit removes
    // below.
    SWCNTRL ctl{};
    std::strcpy(ctl.szSwtitle, "one");
    HSWITCH h1 = WinAddSwitchEntry(&ctl);
    std::strcpy(ctl.szSwtitle, "two");
    HSWITCH h2 = WinCreateSwitchEntry(0, &ctl);
    ASSERT_TRUE(h1 && h2);
    ULONG n = WinQuerySwitchList(0, nullptr, 0);
    // Other entries may already be listed, hence a lower bound; the last check counts down from
    // this n.
    ASSERT_GE(n, 2u);
    // Room for the count, one entry and 50 bytes more. With 100-byte entries that is (154 - 4) /
    // 100 = 1 whole entry, and the partial one must not be counted.
    std::vector<BYTE> buf(4 + sizeof(SWENTRY) + 50);
    PSWBLOCK pswb = (PSWBLOCK)buf.data();
    EXPECT_EQ(WinQuerySwitchList(0, pswb, (ULONG)buf.size()), 1u);
    EXPECT_EQ(pswb->cswentry, 1u);
    // Three bytes cannot even hold the 4-byte count.
    EXPECT_EQ(WinQuerySwitchList(0, pswb, 3), 0u);
    EXPECT_EQ(WinRemoveSwitchEntry(h1), 0u);
    EXPECT_EQ(WinRemoveSwitchEntry(h2), 0u);
    EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), n - 2);
}

TEST_F(SwitchList, EntriesChangeAndBadHandlesFail)
{
    SWCNTRL ctl{};
    std::strcpy(ctl.szSwtitle, "Before");
    HSWITCH hsw = WinAddSwitchEntry(&ctl);
    ASSERT_TRUE(hsw);
    SWCNTRL got{};
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &got), 0u);
    EXPECT_EQ(got.fbJump, (ULONG)SWL_JUMPABLE) << "default when not given";
    // A title that fills the whole field stays terminated.
    std::memset(got.szSwtitle, 'x', sizeof got.szSwtitle);
    got.fbJump = SWL_NOTJUMPABLE;
    ASSERT_EQ(WinChangeSwitchEntry(hsw, &got), 0u);
    SWCNTRL again{};
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &again), 0u);
    // The field went in without any terminator, so a length one short of its size shows that the
    // last byte was given up for the zero.
    EXPECT_EQ(std::strlen(again.szSwtitle), sizeof again.szSwtitle - 1);
    EXPECT_EQ(again.fbJump, (ULONG)SWL_NOTJUMPABLE);
    EXPECT_EQ(WinRemoveSwitchEntry(hsw), 0u);

    // The handle is dead after the first remove. These calls return 0 for success and an error
    // code otherwise, while the adding calls return a handle, so there 0 is the failure.
    EXPECT_NE(WinRemoveSwitchEntry(hsw), 0u);
    EXPECT_NE(WinQuerySwitchEntry(hsw, &got), 0u);
    EXPECT_NE(WinChangeSwitchEntry(hsw, &got), 0u);
    EXPECT_NE(WinSwitchToProgram(hsw), 0u);
    EXPECT_FALSE(WinAddSwitchEntry(nullptr));
    SWCNTRL stale{};
    // A zero hwnd was accepted above, but a nonzero one has to name an existing window.
    stale.hwnd = 0x7fff1234;
    EXPECT_FALSE(WinAddSwitchEntry(&stale));
}

TEST_F(SwitchList, SwitchToProgramRestoresAndActivates)
{
    ULONG id = os2test::createForeign("XTerm", "target", RECTL{10, 10, 300, 200}, 77, true, true, true);
    os2test::memoryDriver().setForeignState(id, true, false);
    os2test::pumpMessages();
    HSWITCH hsw = WinQuerySwitchHandle(os2test::foreignHwnd(id), 0);
    ASSERT_TRUE(hsw);
    EXPECT_EQ(WinSwitchToProgram(hsw), 0u);
    os2test::pumpMessages();
    EXPECT_EQ(os2test::activeForeign(), id);
    os2::ForeignInfo fi;
    ASSERT_TRUE(os2test::queryForeign(id, &fi));
    EXPECT_FALSE(fi.minimized);
    os2test::destroyForeign(id);

    // One of our frames, minimized, comes back restored and active.
    ULONG fcf = FCF_TITLEBAR | FCF_TASKLIST | FCF_MINMAX;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Ours", 0, 0, 0, nullptr);
    WinSetWindowPos(hwndFrame, 0, 20, 20, 200, 150, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(hwndFrame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    // Without this check the restore test below could pass on a frame that was never minimized.
    ASSERT_TRUE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & WS_MINIMIZED);
    ASSERT_EQ(WinSwitchToProgram(WinQuerySwitchHandle(hwndFrame, 0)), 0u);
    EXPECT_FALSE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFrame);
    WinDestroyWindow(hwndFrame);
}

} // namespace
