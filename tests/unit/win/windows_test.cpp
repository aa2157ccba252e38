// The window tree: z-order, enumeration, destruction order, stale handles
// and their error information, window words and text, coordinates.
#include "wmtest.hpp"

#include <cstring>

using namespace wmtest;
using os2test::MsgExpect;
using os2test::MsgTrace;
using os2test::SENT;
using os2test::WND;

namespace {

// Checks the window tree and the calls that build, walk, change and destroy it, together with the
// error information they leave. Most tests create a small tree with topWindow and child, act on
// it, and compare handles, words or traced messages with what is expected. Errors are kept until
// they are read, and reading clears them, so a test reads the error right after the call that it
// is about. Window classes registered here use lambdas where WM_CREATE itself has to be watched or
// refused.
class Windows : public WmTest {};

// Lists the direct children from top to bottom. The loop ends at the zero handle, and the
// enumeration has to be closed afterwards because it is an object with its own handle.
std::vector<HWND> enumChildren(HWND parent)
{
    std::vector<HWND> v;
    HENUM e = WinBeginEnumWindows(parent);
    for (HWND h; (h = WinGetNextWindow(e)) != 0;)
        v.push_back(h);
    WinEndEnumWindows(e);
    return v;
}

TEST_F(Windows, ZOrderFromCreationAndSetWindowPos)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND a = child(p, 1, 0, 0, 10, 10, 0, HWND_TOP);
    HWND b = child(p, 2, 0, 0, 10, 10, 0, HWND_TOP);       // above a
    HWND c = child(p, 3, 0, 0, 10, 10, 0, HWND_BOTTOM);    // below a
    // A sibling given in place of HWND_TOP or HWND_BOTTOM puts the new window directly behind it:
    // b, a, c becomes b, d, a, c.
    HWND d = child(p, 4, 0, 0, 10, 10, 0, b);              // just behind b
    EXPECT_EQ(enumChildren(p), (std::vector<HWND>{b, d, a, c}));
    EXPECT_EQ(WinQueryWindow(p, QW_TOP), b);
    EXPECT_EQ(WinQueryWindow(p, QW_BOTTOM), c);
    EXPECT_EQ(WinQueryWindow(d, QW_NEXT), a);
    EXPECT_EQ(WinQueryWindow(d, QW_PREV), b);
    // Nothing is above the topmost child, so the answer is zero.
    EXPECT_EQ(WinQueryWindow(b, QW_PREV), 0u);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), p);
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), p);

    // From b, d, a, c the three calls give c, b, d, a, then c, d, a, b, and then c, a, b, d.
    // SWP_ZORDER alone leaves the zero position and size unused.
    ASSERT_TRUE(WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    ASSERT_TRUE(WinSetWindowPos(b, a, 0, 0, 0, 0, SWP_ZORDER));
    ASSERT_TRUE(WinSetWindowPos(d, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(enumChildren(p), (std::vector<HWND>{c, a, b, d}));
}

TEST_F(Windows, EnumerationSkipsWindowsDestroyedMeanwhile)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND a = child(p, 1, 0, 0, 10, 10, 0, HWND_BOTTOM);
    HWND b = child(p, 2, 0, 0, 10, 10, 0, HWND_BOTTOM);
    HWND c = child(p, 3, 0, 0, 10, 10, 0, HWND_BOTTOM);
    HENUM e = WinBeginEnumWindows(p);
    EXPECT_EQ(WinGetNextWindow(e), a);
    // b was in the list when the enumeration began but has not been returned yet; it has to be
    // passed over, not returned as a dead handle.
    WinDestroyWindow(b);
    EXPECT_EQ(WinGetNextWindow(e), c);
    EXPECT_EQ(WinGetNextWindow(e), 0u);
    EXPECT_TRUE(WinEndEnumWindows(e));
    // The first call freed the enumeration, so its handle is no longer valid.
    EXPECT_FALSE(WinEndEnumWindows(e));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_INVALID_HENUM);
}

TEST_F(Windows, DestroySendsWmDestroyParentFirstAndFreesTheTree)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND a = child(p, 1, 0, 0, 10, 10, 0, HWND_BOTTOM);
    HWND a1 = child(a, 11, 0, 0, 5, 5, 0);
    HWND b = child(p, 2, 0, 0, 10, 10, 0, HWND_BOTTOM);
    MsgTrace tr;
    tr.only({WM_DESTROY});
    for (HWND h : {p, a, a1, b})
        tr.watch(h);
    ASSERT_TRUE(WinDestroyWindow(p));
    // The order is depth first: a1 hears of it right after its parent a and before a's sibling b.
    // WND makes the comparison include the window, since the messages are otherwise the same.
    const MsgExpect seq[] = {
        {WM_DESTROY, SENT | WND, nullptr, nullptr, p},
        {WM_DESTROY, SENT | WND, nullptr, nullptr, a},
        {WM_DESTROY, SENT | WND, nullptr, nullptr, a1},
        {WM_DESTROY, SENT | WND, nullptr, nullptr, b},
    };
    EXPECT_TRUE(tr.matches(seq));
    for (HWND h : {p, a, a1, b})
        EXPECT_FALSE(WinIsWindow(hab(), h));
}

TEST_F(Windows, CreateFailsWhenWmCreateRefuses)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    setHandler(p, [](HWND, ULONG, MPARAM, MPARAM, bool *) -> MRESULT { return nullptr; });
    // A class whose WM_CREATE answers TRUE.
    WinRegisterClass(hab(), "WmTestRefuse", [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        // TRUE from WM_CREATE means refusal, the reverse of what many other calls mean by it.
        return m == WM_CREATE ? (MRESULT)TRUE : WinDefWindowProc(h, m, a, b);
    }, 0, 0);
    EXPECT_EQ(WinCreateWindow(p, "WmTestRefuse", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 5, nullptr, nullptr), 0u);
    // The refused window must not stay behind as a child of p.
    EXPECT_EQ(WinQueryWindow(p, QW_TOP), 0u);
    EXPECT_EQ(WinCreateWindow(p, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 5, nullptr, nullptr), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_INVALID_STRING_PARM);
}

TEST_F(Windows, CreateStructAndControlDataReachWmCreate)
{
    // Static, because a lambda used as a window procedure cannot capture local variables.
    static CREATESTRUCT seen;
    static PVOID ctl;
    WinRegisterClass(hab(), "WmTestCreate", [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        if (m == WM_CREATE) {
            // The control data arrives twice: as the first parameter and as pCtlData in the
            // structure that the second one points to.
            ctl = a;
            seen = *(PCREATESTRUCT)b;
        }
        return WinDefWindowProc(h, m, a, b);
    }, 0, 0);
    HWND p = topWindow(0, 0, 100, 100, 0);
    int data = 42;
    HWND w = track(WinCreateWindow(p, "WmTestCreate", "hello", WS_TABSTOP, 1, 2, 3, 4, p, HWND_TOP, 77, &data, nullptr));
    ASSERT_NE(w, 0u);
    // The pointer itself is passed on, not a copy of the data.
    EXPECT_EQ(ctl, &data);
    EXPECT_EQ(seen.pCtlData, &data);
    EXPECT_EQ(seen.id, 77u);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.cy, 4);
    EXPECT_EQ(seen.hwndParent, p);
    EXPECT_STREQ(seen.pszText, "hello");
    EXPECT_EQ(seen.flStyle, (ULONG)WS_TABSTOP);
}

// Every call on a destroyed window fails and says why.
TEST_F(Windows, StaleHandlesFailWithErrorInfo)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    WinDestroyWindow(w);
    RECTL rc;
    SWP swp;
    char buf[8];
    struct Case { const char *what; bool failed; };
    // The calls run while this table is being filled, so each failed flag is already fixed when
    // the loop below names the culprit. The flags are written as comparisons where a call reports
    // failure by zero and not by FALSE.
    const Case cases[] = {
        {"WinSetWindowPos", !WinSetWindowPos(w, HWND_TOP, 0, 0, 1, 1, SWP_SIZE)},
        {"WinShowWindow", !WinShowWindow(w, TRUE)},
        {"WinQueryWindowRect", !WinQueryWindowRect(w, &rc)},
        {"WinQueryWindowPos", !WinQueryWindowPos(w, &swp)},
        {"WinSetWindowText", !WinSetWindowText(w, "x")},
        {"WinQueryWindowText", WinQueryWindowText(w, sizeof buf, buf) == 0},
        {"WinPostMsg", !WinPostMsg(w, WM_USER, nullptr, nullptr)},
        {"WinSendMsg", WinSendMsg(w, WM_USER, nullptr, nullptr) == nullptr},
        {"WinDestroyWindow", !WinDestroyWindow(w)},
        {"WinSetWindowULong", !WinSetWindowULong(w, QWL_USER, 1)},
        {"WinSetFocus", !WinSetFocus(HWND_DESKTOP, w)},
        {"WinStartTimer", WinStartTimer(hab(), w, 1, 10) == 0},
        {"WinSetPresParam", !WinSetPresParam(w, PP_FONTNAMESIZE, 7, (PVOID) "8.Helv")},
        {"WinBeginEnumWindows", WinBeginEnumWindows(w) == 0},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.failed) << c.what;
    }
    // FALSE from this call could also mean a hidden window, so only the error tells that the
    // handle is stale.
    WinIsWindowVisible(w);
    ERRORID e = WinGetLastError(hab());
    EXPECT_EQ(e, MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    EXPECT_EQ(WinGetLastError(hab()), 0u) << "reading the error clears it";

    // A new failure is needed, since the error of the last one has been read and cleared.
    WinShowWindow(w, TRUE);
    PERRINFO pei = WinGetErrorInfo(hab());
    ASSERT_NE(pei, nullptr);
    EXPECT_EQ(pei->idError, MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    ASSERT_EQ(pei->cDetailLevel, 1u);
    ULONG off;
    // Places in the block are given as offsets from its start. The one at offaoffszMsg leads to an
    // array of further offsets, whose first entry leads to the text, so two steps are needed.
    memcpy(&off, (PBYTE)pei + pei->offaoffszMsg, 4);
    EXPECT_NE(strstr((char *)pei + off, "Invalid window handle"), nullptr);
    EXPECT_TRUE(WinFreeErrorInfo(pei));
    EXPECT_EQ(WinGetErrorInfo(hab()), nullptr) << "taking the information resets it";
}

TEST_F(Windows, WindowWordsBoundsAndSystemWords)
{
    HWND w = topWindow(0, 0, 10, 10, WS_DISABLED);
    EXPECT_TRUE(WinSetWindowULong(w, QWL_USER, 0xdeadbeef));
    EXPECT_EQ(WinQueryWindowULong(w, QWL_USER), 0xdeadbeefu);
    // Offset 12 with 2 bytes ends at 14, within the 16 bytes of window data.
    EXPECT_TRUE(WinSetWindowUShort(w, 12, 0x1234));
    EXPECT_EQ(WinQueryWindowUShort(w, 12), 0x1234);
    EXPECT_FALSE(WinSetWindowULong(w, 13, 1)) << "16 bytes: offset 13 + 4 is past the end";
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_TRUE(WinQueryWindowULong(w, QWL_STYLE) & WS_DISABLED);
    EXPECT_EQ((PFNWP)WinQueryWindowPtr(w, QWP_PFNWP), testProc);
    EXPECT_TRUE(WinSetWindowUShort(w, QWS_ID, 321));
    // The id is stored in a window word, so writing that word changes how the window is found from
    // its parent.
    EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 321), w);
    EXPECT_NE(WinQueryWindowULong(w, QWL_HMQ), 0u);
}

TEST_F(Windows, TextGoesThroughWindowParams)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    MsgTrace tr;
    tr.only({WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS});
    tr.watch(w);
    EXPECT_TRUE(WinSetWindowText(w, "Program Manager"));
    // 15 characters, without the closing zero.
    EXPECT_EQ(WinQueryWindowTextLength(w), 15);
    char small[8];
    // The buffer size includes the closing zero: 8 bytes hold the 7 characters of "Program".
    EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 7);
    EXPECT_STREQ(small, "Program");
    // Setting the text takes one message, and the length and the text take one query each; none of
    // them goes around the window procedure.
    const MsgExpect seq[] = {{WM_SETWINDOWPARAMS, SENT}, {WM_QUERYWINDOWPARAMS, SENT}, {WM_QUERYWINDOWPARAMS, SENT}};
    EXPECT_TRUE(tr.matches(seq));
}

TEST_F(Windows, MapPointsAndWindowFromPoint)
{
    HWND p = topWindow(100, 200, 300, 300, WS_VISIBLE);
    HWND c = child(p, 1, 10, 20, 50, 50, WS_VISIBLE);
    HWND g = child(c, 2, 5, 5, 10, 10, WS_VISIBLE);
    HWND hidden = child(p, 3, 200, 200, 50, 50, 0);
    POINTL pt{1, 2};
    ASSERT_TRUE(WinMapWindowPoints(g, HWND_DESKTOP, &pt, 1));
    // Each level adds its origin: p at (100,200), c at (10,20) and g at (5,5), plus the point
    // (1,2), makes (116,227).
    EXPECT_EQ(pt.x, 100 + 10 + 5 + 1);
    EXPECT_EQ(pt.y, 200 + 20 + 5 + 2);
    ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, c, &pt, 1));
    // Back from the desktop: c starts at (110,220), so (116,227) becomes (6,7).
    EXPECT_EQ(pt.x, 6);
    EXPECT_EQ(pt.y, 7);
    // In coordinates of p, g covers 15..25 by 25..35. With TRUE the search goes down to it; with
    // FALSE it stops at the direct child c.
    POINTL in{16, 26};
    EXPECT_EQ(WinWindowFromPoint(p, &in, TRUE), g);
    EXPECT_EQ(WinWindowFromPoint(p, &in, FALSE), c);
    // The hidden child covers 200..250 both ways but is passed over, so the point belongs to the
    // parent.
    POINTL inHidden{210, 210};
    EXPECT_EQ(WinWindowFromPoint(p, &inHidden, TRUE), p);
    // p is 300 wide, so x = 400 is outside and no window is found.
    POINTL out{400, 5};
    EXPECT_EQ(WinWindowFromPoint(p, &out, TRUE), 0u);
    (void)hidden;
}

TEST_F(Windows, VisibilityIsInherited)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND c = child(p, 1, 0, 0, 10, 10, WS_VISIBLE);
    // The child has WS_VISIBLE itself; its hidden parent is what makes the answer FALSE.
    EXPECT_FALSE(WinIsWindowVisible(c));
    WinShowWindow(p, TRUE);
    EXPECT_TRUE(WinIsWindowVisible(c));
    WinShowWindow(c, FALSE);
    EXPECT_FALSE(WinIsWindowVisible(c));
    EXPECT_TRUE(WinIsWindowVisible(p));
}

TEST_F(Windows, SetParentMovesTheWindowAndRefusesLoops)
{
    HWND a = topWindow(0, 0, 100, 100, 0);
    HWND b = topWindow(0, 0, 100, 100, 0);
    HWND c = child(a, 1, 0, 0, 10, 10, 0);
    ASSERT_TRUE(WinSetParent(c, b, FALSE));
    EXPECT_EQ(WinQueryWindow(c, QW_PARENT), b);
    EXPECT_EQ(WinQueryWindow(a, QW_TOP), 0u);
    EXPECT_TRUE(WinIsChild(c, b));
    // c is a child of b by now, so this would make b its own ancestor.
    EXPECT_FALSE(WinSetParent(b, c, FALSE));
}

TEST_F(Windows, ClassRegistrationAndQueries)
{
    CLASSINFO ci;
    ASSERT_TRUE(WinQueryClassInfo(hab(), kFrameClass, &ci));
    EXPECT_EQ(ci.pfnWindowProc, testProc);
    EXPECT_TRUE(ci.flClassStyle & CS_FRAME);
    EXPECT_EQ(ci.cbWindowData, (ULONG)QWS_CBFRAMEWORDS);
    // Names are found without regard to case; atoms by their "#n" name.
    EXPECT_TRUE(WinQueryClassInfo(hab(), "wmtestframe", &ci));
    // The low word holds the atom: 0x30 is 48, hence the name "#48" below.
    ASSERT_TRUE(WinRegisterClass(hab(), (PCSZ)0xffff0030L, testProc, 0, 0));
    HWND w = track(WinCreateWindow(HWND_OBJECT, "#48", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr));
    ASSERT_NE(w, 0u);
    char name[8];
    EXPECT_EQ(WinQueryClassName(w, sizeof name, name), 3);
    EXPECT_STREQ(name, "#48");
    EXPECT_FALSE(WinRegisterClass(hab(), "", testProc, 0, 0));
}

} // namespace
