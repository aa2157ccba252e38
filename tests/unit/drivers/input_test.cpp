// Injected input as the sink receives it, hotkey grabs, pointer and bell
// records, and the choice of driver and screen size from the environment.
#include "sink.hpp"
#include "pmwin.h"

#include <cstdlib>
#include <cstring>

namespace {
// Plays scripted input into a memory driver and checks, event by event, what comes out at the
// sink. A typical test calls md to inject something, then drains the sink through inputs() and
// compares kind, target, position and time. Foreign id 0 together with toDesktop false stands for
// one of our own surfaces. The last test works without the fixture: it sets environment variables,
// asks for a driver and checks its name and screen size. rect() takes a corner and a size and
// returns edges, so xRight and yTop lie just outside.
RECTL rect(LONG x, LONG y, LONG cx, LONG cy) { return RECTL{x, y, x + cx, y + cy}; }
}

TEST_F(MemoryDriverTest, PointerInputIsHitTestedAgainstTheStack)
{
    // Covers x and y from 0 to 99. The foreign window below covers 50 to 149, so the two share 50
    // to 99, where stacking decides.
    ASSERT_TRUE(md->createSurface(0x10, rect(0, 0, 100, 100), os2::SURF_VISIBLE));
    os2test::ForeignSpec spec;
    spec.rc = rect(50, 50, 100, 100);
    ULONG f = md->createForeign(spec);                 // above our surface
    // Drops what creating the two windows reported, so the loop starts from an empty recorder.
    sink.take();

    struct Case {
        LONG x, y;
        ULONG foreign;
        // Needed beside the id, because foreign is 0 both over our own surface and over the bare
        // desktop: (10,10) expects false, (150,150) expects true.
        bool toDesktop;
    };
    const Case cases[] = {
        {10, 10, 0, false},       // our window
        {60, 60, f, false},       // the foreign window covers ours here
        {140, 140, f, false},
        {150, 150, 0, true},      // xRight/yTop are outside
        {500, 500, 0, true},
    };
    for (const Case &c : cases) {
        md->pointerMove(c.x, c.y);
        auto in = sink.inputs();
        // inputs() empties the sink on every pass, so exactly one event shows that a move reports
        // once and that nothing is left from the previous case.
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(in[0].in.kind, os2::RawInput::PointerMove);
        EXPECT_EQ(in[0].in.foreign, c.foreign) << c.x << "," << c.y;
        EXPECT_EQ(in[0].in.toDesktop, c.toDesktop) << c.x << "," << c.y;
        EXPECT_EQ(md->pointerPos().x, c.x);
        EXPECT_EQ(md->pointerPos().y, c.y);
    }

    // A button's up goes where its down went, wherever the pointer is.
    md->buttonDown(1, 60, 60, 0);
    // The point (500,500) is bare desktop, yet the event must name f, which took the down at
    // (60,60). The position is still the real one, so pt.x is 500.
    md->buttonUp(1, 500, 500, 0);
    auto in = sink.inputs();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1].in.kind, os2::RawInput::ButtonUp);
    EXPECT_EQ(in[1].in.foreign, f);
    EXPECT_EQ(in[1].in.pt.x, 500);

    // With f hidden, (60,60) falls through to our surface underneath: foreign becomes 0, but
    // toDesktop stays false because the surface is still hit.
    md->setForeignVisible(f, false);
    sink.take();
    md->click(2, 60, 60, 0);
    in = sink.inputs();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].in.foreign, 0u) << "a hidden window gets no input";
    EXPECT_FALSE(in[0].in.toDesktop);
    EXPECT_EQ(in[0].in.button, 2u);
}

TEST_F(MemoryDriverTest, ClicksAndDoubleClicksCarryRealisticTimes)
{
    md->doubleClick(1, 300, 200, 5000);
    auto in = sink.inputs();
    ASSERT_EQ(in.size(), 4u);
    const os2::RawInput::Kind kinds[] = {os2::RawInput::ButtonDown, os2::RawInput::ButtonUp,
                                         os2::RawInput::ButtonDown, os2::RawInput::ButtonUp};
    // From the start time 5000, each up comes 30 after its down and the second down 120 after the
    // first: 5000, 5030, 5120, 5150.
    const ULONG times[] = {5000, 5030, 5120, 5150};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(in[i].in.kind, kinds[i]) << i;
        EXPECT_EQ(in[i].in.time, times[i]) << i;
        EXPECT_EQ(in[i].in.button, 1u);
        EXPECT_EQ(in[i].in.pt.x, 300);
        EXPECT_EQ(in[i].in.pt.y, 200);
    }
    // A start time of 0 must stay 0 in both events. If the up had the usual 30 added, it would
    // carry a time of 30.
    md->click(1, 1, 1, 0);
    in = sink.inputs();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].in.time, 0u) << "0: the window manager stamps it";
    EXPECT_EQ(in[1].in.time, 0u);
}

TEST_F(MemoryDriverTest, TypedTextBecomesKeyPairs)
{
    md->typeText("aB!\n\t 1");
    auto in = sink.inputs();
    struct Want {
        ULONG vk, ch, shift, scan;
    };
    // Printing characters carry vk 0 and only ch; newline, tab and space carry both. Shift is
    // derived from the character, so '!' and '1' share scan code 0x02 and differ in KC_SHIFT
    // alone. A '\n' in the text arrives as '\r'.
    const Want want[] = {
        {0, 'a', 0, 0x1E},
        {0, 'B', KC_SHIFT, 0x30},
        {0, '!', KC_SHIFT, 0x02},
        {VK_NEWLINE, '\r', 0, 0x1C},
        {VK_TAB, '\t', 0, 0x0F},
        {VK_SPACE, ' ', 0, 0x39},
        {0, '1', 0, 0x02},
    };
    // Seven characters give fourteen events. Character i has its down at 2 * i and its up at 2 * i
    // + 1, and both must carry the same key data.
    ASSERT_EQ(in.size(), 2 * std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const os2::RawInput &down = in[2 * i].in, &up = in[2 * i + 1].in;
        EXPECT_EQ(down.kind, os2::RawInput::KeyDown) << i;
        EXPECT_EQ(up.kind, os2::RawInput::KeyUp) << i;
        for (const os2::RawInput *ev : {&down, &up}) {
            EXPECT_EQ(ev->vk, want[i].vk) << i;
            EXPECT_EQ(ev->ch, want[i].ch) << i;
            EXPECT_EQ(ev->shift, want[i].shift) << i;
            EXPECT_EQ(ev->scan, want[i].scan) << i;
            EXPECT_EQ(ev->foreign, 0u);
            EXPECT_FALSE(ev->toDesktop);
        }
    }

    // Scan code 0 asks the driver to find one from the virtual key, here 0x58. The next call
    // passes 0x4B, which must come through unchanged.
    md->keyDown(VK_F12, 0, KC_ALT, 0, true);
    md->keyDown(VK_LEFT, 0, 0, 0x4B);
    in = sink.inputs();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].in.scan, 0x58u);
    EXPECT_TRUE(in[0].in.repeat);
    EXPECT_EQ(in[0].in.shift, ULONG(KC_ALT));
    EXPECT_EQ(in[1].in.scan, 0x4Bu) << "a given scan code is kept";
}

TEST_F(MemoryDriverTest, GrabbedKeysAndKeysOfOtherPrograms)
{
    EXPECT_TRUE(md->grabKey(VK_F1, 0, KC_CTRL));
    // Grabbing the same key again succeeds but adds no second entry, as the size check below
    // shows. The refused 'x' adds none either.
    EXPECT_TRUE(md->grabKey(VK_F1, 0, KC_CTRL));
    md->holdKeyElsewhere(0, 'x', KC_ALT);
    EXPECT_FALSE(md->grabKey(0, 'x', KC_ALT)) << "another program holds it";
    ASSERT_EQ(md->grabbedKeys().size(), 1u);
    EXPECT_EQ(md->grabbedKeys()[0].vk, ULONG(VK_F1));

    os2test::ForeignSpec spec;
    ULONG f = md->createForeign(spec);
    sink.take();
    // The plain 'q' goes to the program as a down and an up, events 0 and 1. Ctrl+F1 makes events
    // 2 and 3, which the grab diverts.
    md->keyToForeign(f, 0, 'q', 0);
    md->keyToForeign(f, VK_F1, 0, KC_CTRL);
    auto in = sink.inputs();
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0].in.foreign, f);
    EXPECT_EQ(in[1].in.kind, os2::RawInput::KeyUp);
    EXPECT_EQ(in[2].in.foreign, 0u) << "the grab takes the hotkey from the program";
    EXPECT_TRUE(in[2].in.toDesktop);

    // One ungrab undoes both earlier grabs, so grabs are not counted. Afterwards the same key
    // reaches f again.
    md->ungrabKey(VK_F1, 0, KC_CTRL);
    EXPECT_TRUE(md->grabbedKeys().empty());
    md->keyToForeign(f, VK_F1, 0, KC_CTRL);
    in = sink.inputs();
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].in.foreign, f);
    // The false argument ends the other program's hold, and the grab refused above now succeeds.
    md->holdKeyElsewhere(0, 'x', KC_ALT, false);
    EXPECT_TRUE(md->grabKey(0, 'x', KC_ALT));
}

TEST_F(MemoryDriverTest, PointerBellAndShapeRecords)
{
    // Both coordinates are off the screen on purpose: -5 is raised to 0 and 99999 is lowered to
    // the last row, cy - 1.
    md->setPointerPos(POINTL{-5, 99999});
    EXPECT_EQ(md->pointerPos().x, 0);
    EXPECT_EQ(md->pointerPos().y, screen.cy - 1) << "kept on the screen";
    EXPECT_TRUE(sink.take().empty()) << "moving the pointer is not input";

    // Two different bells show that the log counts both calls but keeps the frequency and duration
    // of the latest one.
    md->bell(1000, 250);
    md->bell(440, 50);
    os2test::BellLog b = md->bellLog();
    EXPECT_EQ(b.count, 2u);
    EXPECT_EQ(b.lastFrequency, 440u);
    EXPECT_EQ(b.lastDuration, 50u);

    md->setPointerShape(0x55, 3, nullptr, POINTL{1, 2});
    os2test::PointerShape ps = md->pointerShape();
    EXPECT_EQ(ps.hwnd, 0x55u);
    EXPECT_EQ(ps.sptr, 3u);
    EXPECT_FALSE(ps.hasImage);
}

TEST(DriverSelection, EnvironmentChoosesTheDriverAndScreen)
{
    struct Case {
        const char *driver;     // nullptr: unset
        const char *screen;
        const char *wantName;
        LONG cx, cy;
    };
    // Every row must end with the memory driver. A size is taken only if it parses completely and
    // is large enough; otherwise 1024x768 applies, as for "wide" and for the trailing part of
    // "800x600x3".
    const Case cases[] = {
        {"memory", "800x600", "memory", 800, 600},
        {"x11", nullptr, "memory", 1024, 768},        // no display to open
        {nullptr, "1280x1024", "memory", 1280, 1024},
        {"bogus", "12x10", "memory", 1024, 768},      // too small a screen
        {"memory", "wide", "memory", 1024, 768},
        {"memory", "800x600x3", "memory", 1024, 768},
    };
    // The environment as it was, for the tests after this one.
    struct Saved {
        const char *name;
        // Tells an unset variable from one set to an empty string, so that each is put back as it
        // was.
        bool set;
        // A copy, because later setenv and unsetenv calls may invalidate the pointer getenv
        // returned.
        std::string value;
    } saved[] = {{"DISPLAY", false, ""}, {"OS2_DRIVER", false, ""}, {"OS2_SCREEN", false, ""}};
    for (Saved &v : saved)
        if (const char *e = std::getenv(v.name)) {
            v.set = true;
            v.value = e;
        }
    unsetenv("DISPLAY");
    for (const Case &c : cases) {
        // The last argument 1 overwrites the value of the previous case; with 0 the first value
        // would stick.
        c.driver ? setenv("OS2_DRIVER", c.driver, 1) : unsetenv("OS2_DRIVER");
        c.screen ? setenv("OS2_SCREEN", c.screen, 1) : unsetenv("OS2_SCREEN");
        std::unique_ptr<os2::Driver> d(os2test::chooseDriver());
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name(), c.wantName) << (c.driver ? c.driver : "(unset)");
        SIZEL sz = d->screenSize();
        EXPECT_EQ(sz.cx, c.cx) << (c.screen ? c.screen : "(unset)");
        EXPECT_EQ(sz.cy, c.cy) << (c.screen ? c.screen : "(unset)");
    }
    for (const Saved &v : saved)
        v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
}
