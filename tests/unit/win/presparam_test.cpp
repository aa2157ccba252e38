// Presentation parameters: inheritance, announcements, colour indexes.
#include "wmtest.hpp"

#include <cstring>

using namespace wmtest;
using os2test::MsgTrace;
using os2test::SENT;

namespace {

// Checks how presentation parameters are stored on a window, found by its descendants, announced
// and read from a creation block. A query starts at the window and goes up the parents until one
// has a value; its result is the number of bytes copied, with 0 for nothing found. The tests set
// values at chosen levels of a small tree, then query from below or trace who receives
// WM_PRESPARAMCHANGED.
class PresParams : public WmTest {};

TEST_F(PresParams, InheritedFromParentsUnlessAskedNotTo)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND c = child(p, 1, 0, 0, 10, 10, 0);
    HWND g = child(c, 2, 0, 0, 5, 5, 0);
    ASSERT_TRUE(WinSetPresParam(p, PP_FONTNAMESIZE, 7, (PVOID) "8.Helv"));
    char buf[32] = {};
    ULONG id = 0;
    // The grandchild has no value and neither has its parent, so this one comes from two levels
    // up. The 7 bytes are six characters and the closing zero.
    EXPECT_EQ(WinQueryPresParam(g, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, 0), 7u);
    EXPECT_EQ(id, (ULONG)PP_FONTNAMESIZE);
    EXPECT_STREQ(buf, "8.Helv");
    EXPECT_EQ(WinQueryPresParam(g, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, QPF_NOINHERIT), 0u);

    // The nearest value wins; of two ids at one level, the first.
    ULONG red = 0xFF0000, blue = 0x0000FF;
    WinSetPresParam(c, PP_BACKGROUNDCOLOR, 4, &red);
    WinSetPresParam(c, PP_FOREGROUNDCOLOR, 4, &blue);
    ULONG v = 0;
    // Both ids are set on c, so the order of the arguments decides and not the order in which they
    // were set.
    EXPECT_EQ(WinQueryPresParam(g, PP_FOREGROUNDCOLOR, PP_BACKGROUNDCOLOR, &id, 4, &v, 0), 4u);
    EXPECT_EQ(id, (ULONG)PP_FOREGROUNDCOLOR);
    EXPECT_EQ(v, blue);
    // A short buffer gets what fits.
    EXPECT_EQ(WinQueryPresParam(g, PP_FONTNAMESIZE, 0, &id, 3, buf, 0), 3u);

    EXPECT_TRUE(WinRemovePresParam(c, PP_FOREGROUNDCOLOR));
    EXPECT_FALSE(WinRemovePresParam(c, PP_FOREGROUNDCOLOR));
    // PP_BACKGROUNDCOLOR is still set on c, but it is not asked for here, so it cannot stand in.
    EXPECT_EQ(WinQueryPresParam(g, PP_FOREGROUNDCOLOR, 0, &id, 4, &v, 0), 0u);
}

TEST_F(PresParams, ChangeIsAnnouncedToInheritorsOnly)
{
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND a = child(p, 1, 0, 0, 10, 10, 0);
    HWND b = child(p, 2, 0, 0, 10, 10, 0);
    HWND b1 = child(b, 3, 0, 0, 5, 5, 0);
    WinSetPresParam(b, PP_FONTNAMESIZE, sizeof "10.Helv", (PVOID) "10.Helv");   // b keeps its own font
    MsgTrace tr;
    tr.only({WM_PRESPARAMCHANGED});
    for (HWND h : {p, a, b, b1})
        tr.watch(h);
    WinSetPresParam(p, PP_FONTNAMESIZE, sizeof "8.Helv", (PVOID) "8.Helv");
    std::vector<HWND> told;
    for (auto &e : tr.entries(SENT)) {
        told.push_back(e.hwnd);
        EXPECT_EQ(LONGFROMMP(e.mp1), (ULONG)PP_FONTNAMESIZE);
    }
    // b has its own font, so the change makes no difference to b or to b1 below it; the parent
    // itself is told first.
    EXPECT_EQ(told, (std::vector<HWND>{p, a}));
}

TEST_F(PresParams, ColourIndexesConvertOnRequest)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    LONG index = 2;   // red
    WinSetPresParam(w, PP_BACKGROUNDCOLORINDEX, 4, &index);
    ULONG id, v = 0;
    // The flag turns the index found for the first id into an RGB value; without it, as in the
    // next query, the stored 2 comes back unchanged.
    ASSERT_EQ(WinQueryPresParam(w, PP_BACKGROUNDCOLORINDEX, PP_BACKGROUNDCOLOR, &id, 4, &v, QPF_ID1COLORINDEX), 4u);
    EXPECT_EQ(v, 0xFF0000u);
    ASSERT_EQ(WinQueryPresParam(w, PP_BACKGROUNDCOLORINDEX, 0, &id, 4, &v, 0), 4u);
    EXPECT_EQ(v, 2u);
}

TEST_F(PresParams, CreationPresParamsAreParsedSafely)
{
    // Two parameters, then a length running past the block: the rest is ignored.
    alignas(4) BYTE block[64] = {};
    ULONG *u = (ULONG *)block;
    // The sum is 36. Each entry is an id, a length and the data: the first takes 15 bytes, the
    // second 12, and the header of the third 8, which leaves one byte for the data it announces.
    u[0] = 8 + 7 + 1 + 8 + 4 + 8;   // cb of what follows
    u[1] = PP_FONTNAMESIZE; u[2] = 7; memcpy(&u[3], "8.Helv", 7);
    // Entries follow each other without padding, so this one starts at offset 19. That is not a
    // multiple of 4, hence memcpy instead of writing through a ULONG pointer.
    BYTE *p2 = block + 4 + 8 + 7;
    ULONG second[3] = {PP_FOREGROUNDCOLOR, 4, 0x123456};
    memcpy(p2, second, 12);
    // A length of 1000 with one byte left must end the parsing without losing the two entries
    // before it.
    ULONG bad[2] = {PP_BORDERCOLOR, 1000};
    memcpy(p2 + 12, bad, 8);
    HWND w = track(WinCreateWindow(HWND_OBJECT, kClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, block));
    ASSERT_NE(w, 0u);
    char font[16] = {};
    ULONG id, fg = 0, border = 0;
    EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &id, sizeof font, font, 0), 7u);
    EXPECT_STREQ(font, "8.Helv");
    EXPECT_EQ(WinQueryPresParam(w, PP_FOREGROUNDCOLOR, 0, &id, 4, &fg, 0), 4u);
    EXPECT_EQ(fg, 0x123456u);
    EXPECT_EQ(WinQueryPresParam(w, PP_BORDERCOLOR, 0, &id, 4, &border, 0), 0u);
}

} // namespace
