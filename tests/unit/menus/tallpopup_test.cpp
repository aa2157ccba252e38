// A popup with more items than the screen holds stays within the screen,
// and every item stays reachable: by keys, by the scroll arrows at its
// edges and by a press on them. Repaints of a part of a menu show what a
// repaint of the whole does.
#include "menutest.hpp"

#include <cairo.h>
#include <cstdint>

namespace {

class TallPopupTest : public MenuTest {
protected:
    HWND menu = NULLHANDLE;
    LONG cyScr = 0;
    static constexpr ULONG kZeqFlags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;

    void SetUp() override
    {
        MenuTest::SetUp();
        cyScr = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        os2test::pointerMove(900, 5);
        os2test::pumpMessages();
    }
    void TearDown() override
    {
        if (menu) {
            WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
            WinDestroyWindow(menu);
        }
        MenuTest::TearDown();
    }
    void build(int items)
    {
        menu = WinCreateMenu(owner, NULL);
        for (int i = 0; i < items; ++i)
            insert(menu, USHORT(1500 + i), ("Program " + std::to_string(i + 1)).c_str());
        ownerLog().clear();
    }
    USHORT first() const { return 1500; }
    USHORT lastId() const { return USHORT(1500 + LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)) - 1); }
    void popup()
    {
        ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, owner, menu, 100, cyScr - 20, 0, kZeqFlags));
        os2test::pumpMessages();
    }
    void key(ULONG vk)
    {
        os2test::key(vk, 0);
        os2test::pumpMessages();
    }
    RECTL menuRect()
    {
        RECTL rc;
        WinQueryWindowRect(menu, &rc);
        WinMapWindowPoints(menu, HWND_DESKTOP, (PPOINTL)&rc, 2);
        return rc;
    }
    // Wholly shown: inside the menu and clear of the arrows at its edges.
    bool shown(USHORT id)
    {
        RECTL m = menuRect(), r = itemRect(menu, id);
        LONG margin = (m.yTop - m.yBottom) >= cyScr ? 8 : 0;
        return r.yBottom >= m.yBottom + margin && r.yTop <= m.yTop - margin;
    }
    USHORT selected()
    {
        return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE), MPVOID));
    }
    void pressAt(POINTL p)
    {
        os2test::pointerMove(p.x, p.y);
        os2test::pumpMessages();
        os2test::buttonDown(1, p.x, p.y);
        os2test::pumpMessages();
        os2test::buttonUp(1, p.x, p.y);
        os2test::pumpMessages();
    }
    std::vector<uint32_t> pixels(const RECTL &rc)
    {
        std::vector<uint32_t> v;
        cairo_surface_t *img = os2test::screenImage();
        cairo_surface_flush(img);
        int stride = cairo_image_surface_get_stride(img), h = cairo_image_surface_get_height(img);
        const unsigned char *data = cairo_image_surface_get_data(img);
        for (LONG y = rc.yBottom; y < rc.yTop; ++y)
            for (LONG x = rc.xLeft; x < rc.xRight; ++x)
                v.push_back(reinterpret_cast<const uint32_t *>(data + (h - 1 - y) * stride)[x] & 0xffffff);
        cairo_surface_destroy(img);
        return v;
    }
};

TEST_F(TallPopupTest, StaysOnTheScreenAndKeysReachEveryItem)
{
    build(150);
    popup();
    RECTL m = menuRect();
    EXPECT_EQ(m.yBottom, 0);
    EXPECT_EQ(m.yTop, cyScr);
    EXPECT_TRUE(shown(first()));
    EXPECT_FALSE(shown(lastId()));

    key(VK_END);
    EXPECT_EQ(selected(), lastId());
    EXPECT_TRUE(shown(lastId()));
    EXPECT_FALSE(shown(first()));

    key(VK_HOME);
    EXPECT_EQ(selected(), first());
    EXPECT_TRUE(shown(first()));

    key(VK_UP);   // wraps to the last item, which scrolls into view
    EXPECT_EQ(selected(), lastId());
    EXPECT_TRUE(shown(lastId()));

    key(VK_HOME);
    key(VK_PAGEDOWN);
    USHORT paged = selected();
    EXPECT_GT(paged, first() + 10);
    EXPECT_TRUE(shown(paged));
    key(VK_PAGEUP);
    EXPECT_EQ(selected(), first());

    key(VK_END);
    key(VK_ENTER);
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)cmd->mp1), lastId());
    EXPECT_FALSE(WinIsWindowVisible(menu));
}

TEST_F(TallPopupTest, ArrowsScrollAndTheItemUnderThePointerIsChosen)
{
    build(150);
    popup();
    RECTL m = menuRect();
    LONG top0 = itemRect(menu, first()).yTop;
    POINTL down = {(m.xLeft + m.xRight) / 2, m.yBottom + 3}, up = {down.x, m.yTop - 3};

    // Arriving on the lower arrow scrolls at once; a press there scrolls
    // a page and keeps the menu open.
    os2test::pointerMove(down.x, down.y);
    os2test::pumpMessages();
    EXPECT_GT(itemRect(menu, first()).yTop, top0);
    pressAt(down);
    LONG afterPage = itemRect(menu, first()).yTop;
    EXPECT_GE(afterPage - top0, cyScr / 2);
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_COMMAND), 0u);

    pressAt(up);
    EXPECT_LT(itemRect(menu, first()).yTop, afterPage);
    EXPECT_TRUE(WinIsWindowVisible(menu));

    // Off the arrows the scrolling stops and a click chooses what it hits.
    POINTL mid = {down.x, (m.yBottom + m.yTop) / 2};
    os2test::pointerMove(mid.x, mid.y);
    os2test::pumpMessages();
    USHORT under = 0;
    for (USHORT id = first(); id <= lastId() && !under; ++id) {
        RECTL r = itemRect(menu, id);
        if (r.yBottom <= mid.y && mid.y < r.yTop)
            under = id;
    }
    ASSERT_NE(under, 0);
    ASSERT_TRUE(shown(under));
    pressAt(mid);
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)cmd->mp1), under);
}

TEST_F(TallPopupTest, PartialRepaintsShowWhatAWholeRepaintShows)
{
    for (int items : {6, 150}) {
        SCOPED_TRACE(items);
        build(items);
        popup();
        // Selection changes repaint only the items concerned; a jump to
        // the end scrolls a tall menu and repaints it whole.
        for (ULONG vk : {VK_DOWN, VK_DOWN, VK_END, VK_UP, VK_UP}) {
            key(vk);
            RECTL m = menuRect();
            std::vector<uint32_t> partial = pixels(m);
            WinInvalidateRect(menu, NULL, FALSE);
            WinUpdateWindow(menu);
            os2test::pumpMessages();
            EXPECT_TRUE(partial == pixels(m)) << "after key " << vk;
        }
        WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
        WinDestroyWindow(menu);
        menu = NULLHANDLE;
    }
}

} // namespace
