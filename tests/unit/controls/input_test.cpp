// Controls driven by input injected at the display driver, through the
// window manager's input path (capture, click synthesis, focus), and
// colours from presentation parameters as painted on the screen.
#include "ctltest.hpp"

#include "msgtrace.hpp"
#include "os2test_driver.h"
#include "os2test_wm.h"

#include <algorithm>
#include <cstring>

using namespace ctltest;
using os2test::MsgExpect;

namespace {

// Injects mouse and keyboard input at screen coordinates and checks how buttons, entry fields,
// list boxes, scroll bars and statics react and paint. screen() turns a control's own point into a
// desktop point, the injected event goes in there, and pump() must run before a check so that the
// control has handled it. Results come from a message trace on the owner, from the notes read by
// codes(), and from pixels read through Screen. StaticLayoutTest builds on the same fixture to
// measure where text lands.
class InputTest : public Controls {
protected:
    // Screen point of a window point of a control.
    POINTL screen(HWND hwnd, LONG x, LONG y)
    {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    void clickAt(HWND hwnd, LONG x, LONG y)
    {
        POINTL p = screen(hwnd, x, y);
        os2test::click(1, p.x, p.y);
        pump();
    }
};

TEST_F(InputTest, ClickOnPushButtonPostsCommand)
{
    HWND b = make(WC_BUTTON, "~OK", BS_PUSHBUTTON, 10, 10, 80, 26, 101);
    os2test::MsgTrace tr;
    tr.watch(owner);
    tr.only({WM_COMMAND, WM_CONTROL});
    // The click is injected directly instead of through clickAt, whose pump() would dispatch the
    // messages before the recorder loop below could see them.
    POINTL p = screen(b, 40, 13);
    os2test::click(1, p.x, p.y);
    // Read the queue through the recorder so that posted messages show.
    QMSG q;
    while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        os2test::MsgTrace::dispatch(hab, &q);
    // A push button posts its command, hence POSTED, and both parameters are compared: the id 101,
    // then the source with TRUE for a pointer action.
    static const MsgExpect seq[] = {
        {WM_COMMAND, os2test::POSTED | os2test::MP1 | os2test::MP2, MPFROMLONG(101),
         MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)},
    };
    EXPECT_TRUE(tr.matches(seq));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
}

TEST_F(InputTest, ClickOnCheckBoxTogglesAndNotifiesOnce)
{
    HWND c = make(WC_BUTTON, "Autostart", BS_AUTOCHECKBOX, 10, 10, 120, 20, 102);
    os2test::MsgTrace tr;
    tr.watch(owner);
    tr.only({WM_CONTROL});
    clickAt(c, 6, 10);
    // The notification is sent, not posted, so clickAt with its pump() is fine here. Without the
    // MP2 flag the second parameter is not compared.
    static const MsgExpect seq[] = {
        {WM_CONTROL, os2test::SENT | os2test::MP1, MPFROM2SHORT(102, BN_CLICKED)},
    };
    EXPECT_TRUE(tr.matches(seq));
    // One click takes the state from 0 to 1; a second toggle would have brought it back to 0.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(c, BM_QUERYCHECK, 0, 0)), 1);
}

TEST_F(InputTest, TypingIntoAnEntryField)
{
    HWND e = make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 10, 200, 24, 103);
    clickAt(e, 20, 12);
    // Typed keys go to the focus window, so the test stops here if the click did not give the
    // field the focus.
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), e);
    // Drops the notes caused by the click, so that only those of the typing are counted below.
    gNotes.clear();
    os2test::typeText("Zeq 1");
    pump();
    EXPECT_EQ(text(e), "Zeq 1");
    // One EN_CHANGE per character, the space included: "Zeq 1" makes five.
    std::vector<USHORT> want(5, EN_CHANGE);
    EXPECT_EQ(codes(WM_CONTROL, 103), want);
    // Backspace leaves the four characters "Zeq ", Home moves the cursor to 0, and Shift+End
    // extends the selection to 4, which is the end offset read from the high half.
    os2test::key(VK_BACKSPACE, 0);
    os2test::key(VK_HOME, 0);
    os2test::key(VK_END, 0, KC_SHIFT);
    pump();
    EXPECT_EQ(SHORT2FROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), 4);
    EXPECT_EQ(text(e), "Zeq ");
}

TEST_F(InputTest, DoubleClickOnListItemSelectsThenEnters)
{
    HWND lb = make(WC_LISTBOX, "", 0, 10, 10, 200, 100, 104);
    // A fixed height lets the click point be computed without knowing the font.
    WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMLONG(16), 0);
    for (PCSZ t : {"Editor", "Shell", "Spooler"})
        WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(t));
    // Window y counts upwards: 100 less the 2 pixel border, the first row of 16 and half a row
    // gives 74.
    POINTL p = screen(lb, 50, 100 - 2 - 16 - 8);   // middle of the second row
    gNotes.clear();
    os2test::doubleClick(1, p.x, p.y, 5000);
    pump();
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMLONG((USHORT)LIT_FIRST), 0)), 1);
    std::vector<USHORT> got = codes(WM_CONTROL, 104);
    ASSERT_FALSE(got.empty());
    // Focus has to come first and LN_ENTER last. LN_SELECT is only searched for in between, so its
    // number and exact place stay open.
    EXPECT_EQ(got.front(), LN_SETFOCUS);
    EXPECT_EQ(got.back(), LN_ENTER);
    EXPECT_NE(std::find(got.begin(), got.end(), LN_SELECT), got.end());
}

TEST_F(InputTest, HeldArrowRepeatsOnTheTimer)
{
    // Switched on before the button goes down, so that the repeat timer runs on the fake clock.
    // The checks below are EXPECTs, which do not return on failure, so the real clock is still
    // restored at the end.
    os2test::useFakeClock();
    HWND sb = make(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 20, 200, 105);
    // Position 5 of 0 to 20 leaves room for several steps down.
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(5), MPFROM2SHORT(0, 20));
    mouseDown(sb, 10, 5);                   // down arrow, held
    pump();
    EXPECT_EQ(codes(WM_VSCROLL, 105), (std::vector<USHORT>{SB_LINEDOWN}));
    // Time advances in two pumped steps because timer messages do not pile up in a queue. The
    // immediate step plus at least one repeat for each advance makes three.
    os2test::advanceClock(400);
    pump();
    os2test::advanceClock(100);
    pump();
    std::vector<USHORT> held = codes(WM_VSCROLL, 105);
    EXPECT_GE(held.size(), 3u);
    mouseUp(sb, 10, 5);
    // Half a second is long enough for further repeats if the timer were still running.
    os2test::advanceClock(500);
    pump();
    std::vector<USHORT> after = codes(WM_VSCROLL, 105);
    EXPECT_EQ(after.size(), held.size() + 1) << "only SB_ENDSCROLL after the release";
    EXPECT_EQ(after.back(), SB_ENDSCROLL);
    os2test::useRealClock();
}

TEST_F(InputTest, PresentationColoursAndDisabledState)
{
    HWND s = make(WC_STATIC, "", SS_BKGNDRECT, 10, 10, 40, 40, 106);
    pump();
    POINTL p = screen(s, 20, 20);
    // The mask drops the top byte, leaving the 24 colour bits that a pixel is compared by.
    EXPECT_EQ(Screen().pixel(p.x, p.y), WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0) & 0xffffff);
    ULONG rgb = 0x00c08040;
    WinSetPresParam(s, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    pump();
    EXPECT_EQ(Screen().pixel(p.x, p.y), rgb) << "WM_PRESPARAMCHANGED repaints";

    // A disabled text is drawn in the disabled colour, not the normal one.
    HWND t = make(WC_STATIC, "MMMMMMMM", SS_TEXT | DT_LEFT | DT_VCENTER, 60, 10, 120, 20, 107);
    // Pure blue and pure green differ in the channels that the counter compares, so blended edge
    // pixels can still be told apart.
    ULONG fg = 0x000000ff, dis = 0x0000ff00;
    WinSetPresParam(t, PP_FOREGROUNDCOLOR, sizeof fg, &fg);
    WinSetPresParam(t, PP_DISABLEDFOREGROUNDCOLOR, sizeof dis, &dis);
    POINTL lo = screen(t, 0, 0);
    // Text is anti-aliased: count pixels leaning to the blue or the green.
    auto count = [&](ULONG colour) {
        // Built anew on each call, so the count reflects the painting done by the latest pump().
        Screen sc;
        int n = 0;
        for (LONG y = lo.y; y < lo.y + 20; ++y)
            for (LONG x = lo.x; x < lo.x + 120; ++x) {
                ULONG px = sc.pixel(x, y);
                LONG g = (px >> 8) & 0xff, b = px & 0xff;
                // A grey pixel has equal channels and counts for neither colour. With blue 0xff
                // and green 0x80, 255 exceeds 128 + 64 and the pixel counts as blue.
                n += colour == fg ? b > g + 0x40 : g > b + 0x40;
            }
        return n;
    };
    pump();
    EXPECT_GT(count(fg), 10);
    WinEnableWindow(t, FALSE);
    pump();
    EXPECT_EQ(count(fg), 0);
    EXPECT_GT(count(dis), 10);
}

} // namespace

namespace {

// A 16 x 16 bitmap of one colour, drawn through a memory PS.
HBITMAP solidBitmap(HAB hab, LONG rgb)
{
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, NULL, NULLHANDLE);
    SIZEL sz{16, 16};
    // GPIA_ASSOC ties the space to the memory device context at once; a bitmap can be selected
    // only into a space with such a context.
    HPS hps = GpiCreatePS(hab, hdc, &sz, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    BITMAPINFOHEADER2 bi;
    memset(&bi, 0, sizeof bi);
    bi.cbFix = sizeof bi;
    bi.cx = 16;
    bi.cy = 16;
    bi.cPlanes = 1;
    bi.cBitCount = 24;
    // No initial bits are passed, so the contents are undefined until the box below has covered
    // the whole bitmap.
    HBITMAP hbm = GpiCreateBitmap(hps, &bi, 0, NULL, NULL);
    GpiSetBitmap(hps, hbm);
    // Switches to direct RGB values; otherwise GpiSetColor would take the number as a colour
    // index.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
    GpiSetColor(hps, rgb);
    // Box corners are inclusive, so 0 to 15 covers all 16 pixels.
    POINTL a{0, 0}, b{15, 15};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    // Deselected before the space goes away, so the bitmap outlives it. The caller owns the handle
    // and has to delete it.
    GpiSetBitmap(hps, NULLHANDLE);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
    return hbm;
}

TEST_F(InputTest, BitmapPushButtonDrawsItsImageCentred)
{
    const LONG red = 0x00e01010;
    HBITMAP hbm = solidBitmap(hab, red);
    ASSERT_TRUE(hbm);
    BTNCDATA bc{sizeof(BTNCDATA), 0, 0, hbm};
    HWND b = make(WC_BUTTON, "", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 60, 40, 108, &bc);
    pump();
    POINTL c = screen(b, 30, 20);
    Screen sc;
    EXPECT_EQ(sc.pixel(c.x, c.y), (ULONG)red);
    // The image reaches about 8 pixels to each side of the centre, so 12 to the left is already
    // button face.
    EXPECT_NE(sc.pixel(c.x - 12, c.y), (ULONG)red) << "the image keeps its size";
    // Exactly 256 red pixels in the 40 x 40 area means that the image is neither stretched nor
    // clipped.
    EXPECT_EQ(sc.count(RECTL{c.x - 20, c.y - 20, c.x + 20, c.y + 20}, red), 16 * 16);
    // The button goes first, so that it never refers to a deleted bitmap.
    WinDestroyWindow(b);
    GpiDeleteBitmap(hbm);
}

} // namespace

namespace {

// Extent of the text pixels of a static on the screen.
struct Extent { LONG minX, maxX, minY, maxY; };

class StaticLayoutTest : public InputTest {
protected:
    Extent inkOf(HWND s, LONG cx, LONG cy)
    {
        ULONG fg = 0x000000ff;
        WinSetPresParam(s, PP_FOREGROUNDCOLOR, sizeof fg, &fg);
        pump();
        POINTL lo = screen(s, 0, 0);
        Screen sc;
        // Start values that any pixel replaces. If no text is found, maxX stays at -1, which
        // callers can test.
        Extent e{100000, -1, 100000, -1};
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x) {
                ULONG px = sc.pixel(lo.x + x, lo.y + y);
                // The margin is added on the right because the values are unsigned: a subtraction
                // could wrap round to a huge number.
                if ((px & 0xff) > ((px >> 8) & 0xff) + 0x40) {
                    e.minX = std::min(e.minX, x);
                    e.maxX = std::max(e.maxX, x);
                    e.minY = std::min(e.minY, y);
                    e.maxY = std::max(e.maxY, y);
                }
            }
        return e;
    }
};

TEST_F(StaticLayoutTest, AlignmentAndWordBreak)
{
    HWND l = make(WC_STATIC, "Status:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 200, 300, 20, 1);
    HWND c = make(WC_STATIC, "Status:", SS_TEXT | DT_CENTER | DT_VCENTER, 10, 170, 300, 20, 2);
    HWND r = make(WC_STATIC, "Status:", SS_TEXT | DT_RIGHT | DT_VCENTER, 10, 140, 300, 20, 3);
    Extent el = inkOf(l, 300, 20), ec = inkOf(c, 300, 20), er = inkOf(r, 300, 20);
    // Without ink the start values would make the comparisons below meaningless.
    ASSERT_GE(el.maxX, 0);
    EXPECT_LT(el.minX, 4);
    EXPECT_GT(ec.minX, el.maxX) << "centred text starts right of the left-aligned one's end";
    EXPECT_LT(ec.maxX, er.minX);
    EXPECT_GT(er.maxX, 295);
    LONG width = el.maxX - el.minX;
    EXPECT_NEAR(ec.maxX - ec.minX, width, 1);
    // The middle of the ink should lie near 150, half the window width of 300.
    EXPECT_NEAR((ec.minX + ec.maxX) / 2, 150, 3);

    // Two words that do not fit side by side go on two lines.
    HWND one = make(WC_STATIC, "Shutting down", SS_TEXT | DT_LEFT | DT_TOP, 10, 60, 300, 60, 4);
    HWND two = make(WC_STATIC, "Shutting down", SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 320, 60, 70, 60, 5);
    Extent e1 = inkOf(one, 300, 60), e2 = inkOf(two, 70, 60);
    LONG h1 = e1.maxY - e1.minY;
    // A second line must add more than 5 pixels to the height of the single-line ink.
    EXPECT_GT(e2.maxY - e2.minY, h1 + 5);
    EXPECT_LT(e2.maxX, 70);
}

} // namespace
