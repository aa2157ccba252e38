// Shared records: sizes and offsets are fixed by static_asserts in zeq.h;
// these tests show the layout from the outside, byte by byte.
#include "zeq.h"

#include <gtest/gtest.h>
#include <cstring>

TEST(SharedRecord, WindowTableEntriesAtTheirOffsets)
{
    static HOOKPARAMETERS hp;
    std::memset(&hp, 0, sizeof hp);
    const BYTE *base = reinterpret_cast<const BYTE *>(&hp);
    for (int i : {0, 1, 64, 127}) {
        EXPECT_EQ(reinterpret_cast<const BYTE *>(&hp.wdWindow[i]) - base, 104 + 196 * i) << i;
    }
    EXPECT_EQ(reinterpret_cast<const BYTE *>(&hp.wdWindow[127]) + sizeof(WINDOWDATA) - base, 25192);
}

TEST(SharedRecord, FieldsLandOnTheirBytes)
{
    static HOOKPARAMETERS hp;
    std::memset(&hp, 0, sizeof hp);
    hp.ulStatusFlag = 0x11223344;
    hp.MenuDataId = 1500;
    hp.swpOverview.x = 0x01020304;
    std::strcpy(reinterpret_cast<char *>(hp.ucPopupMenuFont), "8.Helv");
    const BYTE *b = reinterpret_cast<const BYTE *>(&hp);
    EXPECT_EQ(b[26104], 0x44);
    EXPECT_EQ(b[26107], 0x11);
    EXPECT_EQ(b[25192] | (b[25193] << 8), 1500);
    // SWP: fl, cy, cx, y, x
    EXPECT_EQ(b[26184 + 16], 0x04);
    EXPECT_EQ(std::memcmp(b + 25901, "8.Helv", 7), 0);
}

TEST(SharedRecord, DefaultDesktopStatusIsTheDocumentedValue)
{
    EXPECT_EQ(DS_DEFAULT, 0x605aUL);
    EXPECT_EQ(WM_STARTUP, 0x101eUL);
    EXPECT_EQ(WM_STARTTHREAD, 0x1021UL);
    EXPECT_EQ((ULONG)WM_BUTTON1DBLCLK, 115UL);
    EXPECT_EQ((ULONG)WM_BUTTON1CLICK, 1043UL);
}
