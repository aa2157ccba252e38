// Two threads drawing at once, each into its own PS, as the working thread
// draws the overview while the main thread paints controls.
#include "gpi_fixture.hpp"

#include <cstdio>
#include <thread>

TEST(GpiThreads, ConcurrentDrawingKeepsEachPSApart)
{
    auto worker = [](ULONG rgb, LONG points, ULONG *last, bool *ok) {
        MemPS m(40, 20);
        GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
        char font[16];
        std::snprintf(font, sizeof font, "%ld.Helv", points);
        *ok = GpiSetFontByName(m.hps, font);
        for (int i = 0; i < 200 && *ok; i++) {
            RECTL r{0, 0, 40, 20};
            WinFillRect(m.hps, &r, (LONG)rgb);
            POINTL p{1, 5};
            GpiCharStringAt(m.hps, &p, 3, (PCH) "abc");
            FONTMETRICS fm;
            GpiQueryFontMetrics(m.hps, sizeof fm, &fm);
            if (fm.sNominalPointSize != points * 10)
                *ok = false;
        }
        *last = m.pel(39, 19);
    };
    ULONG a = 0, b = 0;
    bool okA = false, okB = false;
    std::thread ta(worker, 0x112233, 8, &a, &okA), tb(worker, 0x445566, 14, &b, &okB);
    ta.join();
    tb.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    EXPECT_EQ(a, 0x112233u);
    EXPECT_EQ(b, 0x445566u);
}
