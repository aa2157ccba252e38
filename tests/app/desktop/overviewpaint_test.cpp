// The overview paint read from the GPI journal, the overview font, the
// background bitmap and snapshots of the overview.
#include "desktopfixture.hpp"
#include "snapshot.hpp"
#include "responder.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace desktoptest;

namespace {

// One filled rectangle of a paint: its box, fill and title.
struct Drawn {
    // Two opposite corners as passed to GpiBox, p0 the lower left and p2 the upper right.
    POINTL p0{0, 0}, p2{0, 0};
    ULONG fill = 0;
    std::string title;
    ULONG titleRgb = 0;
    std::vector<os2test::GpiCall> measures;   // text boxes asked for its title
};

// One WM_PAINT taken apart: the journal calls on the thread's client presentation space in order,
// and the boxes with the texts that belong to them. SIZE_MAX in an index means that no such call
// came.
struct Paint {
    std::vector<os2test::GpiCall> calls;
    std::vector<Drawn> boxes;
    size_t firstPolyLine = SIZE_MAX;   // index in calls
    size_t firstBox = SIZE_MAX;

    // Finds a box by its window's full title. The overview may have cut the title, so a box
    // matches when its text is the beginning of prefix: "ABCD" is found for "ABCDEFGH". Boxes
    // without a title are passed over, as an empty text would match anything. The pointer is into
    // boxes and lives as long as this Paint.
    const Drawn *titled(const std::string &prefix) const
    {
        for (const auto &d : boxes)
            if (!d.title.empty() && prefix.compare(0, d.title.size(), d.title) == 0 &&
                d.title[0] == prefix[0])
                return &d;
        return nullptr;
    }
};

} // namespace

// Adds to the fixture a paint on demand whose drawing calls can be examined one by one.
class OverviewTest : public DesktopTest {
protected:
    Paint paint()
    {
        // Lets the thread finish what is already queued, so that a paint left over from earlier
        // work doesn't end up in the journal.
        sync();
        os2test::gpiJournalClear();
        os2test::gpiJournalStart();
        // Sent, not posted: the call returns only when the thread has painted, so the journal is
        // complete when it is stopped.
        WinSendMsg(HookParameters.hwndThread, WM_PAINT, MPVOID, MPVOID);
        os2test::gpiJournalStop();
        Paint p;
        std::vector<os2test::GpiCall> pending;
        for (const auto &c : os2test::gpiJournal()) {
            // The journal records other presentation spaces as well; only the overview's own is of
            // interest.
            if (c.hps != ThreadData.hpsClient)
                continue;
            p.calls.push_back(c);
            if (c.call == "GpiPolyLine" && p.firstPolyLine == SIZE_MAX)
                p.firstPolyLine = p.calls.size() - 1;
            // A box opens a new entry, and the text calls after it belong to that entry until the
            // next box. Text calls before the first box have no owner and stay in calls only.
            if (c.call == "GpiBox") {
                if (p.firstBox == SIZE_MAX)
                    p.firstBox = p.calls.size() - 1;
                Drawn d;
                d.p0 = c.points.at(0);
                d.p2 = c.points.at(1);
                d.fill = c.rgb;
                p.boxes.push_back(d);
            } else if (c.call == "GpiQueryTextBox" && !p.boxes.empty()) {
                p.boxes.back().measures.push_back(c);
            } else if (c.call == "GpiCharString" && !p.boxes.empty()) {
                p.boxes.back().title = c.text;
                p.boxes.back().titleRgb = c.rgb;
            }
        }
        return p;
    }
};

TEST_F(OverviewTest, ScalesGridAndDisplayFollowTheMove)
{
    HWND hwnd = foreign("Editor", 100, 100, 300, 200);
    startThread();
    Paint p = paint();

    // The fixture sets up 3 x 1 screens of 1024 x 768 and an overview of 301 x 100. Three whole
    // cells of 100 make 300 pixels for 3072, and the odd pixel is left over.
    EXPECT_FLOAT_EQ(HookParameters.fScaleX, 300.0f / 3072.0f);
    EXPECT_FLOAT_EQ(HookParameters.fScaleY, 100.0f / 768.0f);
    EXPECT_EQ(HookParameters.lDisplayX, 100);
    EXPECT_EQ(HookParameters.lDisplayY, 0);

    // The client cleared first, in the dialog background colour.
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.calls[0].call, "WinFillRect");
    EXPECT_EQ(p.calls[0].rect.xRight, 301);
    EXPECT_EQ(p.calls[0].rect.yTop, 100);
    // Three cells of 100 x 100, drawn 99 x 99, frame lines only.
    std::vector<std::vector<LONG>> grid;
    // The first six lines are the grid, two for each cell. Points 0 and 2 are the ends of a
    // three-point line, which is enough to tell its corner and direction.
    for (const auto &c : p.calls)
        if (c.call == "GpiPolyLine" && grid.size() < 6)
            grid.push_back({c.points.at(0).x, c.points.at(0).y, c.points.at(2).x, c.points.at(2).y});
    // Left and top edges from the lower left, then right and bottom back to it.
    std::vector<std::vector<LONG>> want{{0, 0, 99, 99},     {99, 99, 0, 0},     {100, 0, 199, 99},
                                        {199, 99, 100, 0}, {200, 0, 299, 99}, {299, 99, 200, 0}};
    EXPECT_EQ(grid, want);
    EXPECT_LT(p.firstPolyLine, p.firstBox);   // the grid before any filled box

    ASSERT_EQ(p.boxes.size(), 2u);   // Display and the one window (ours is not drawn)
    EXPECT_EQ(p.boxes[0].fill, 0xFFFFFFu);
    EXPECT_EQ(p.boxes[0].p0.x, 100);
    EXPECT_EQ(p.boxes[0].p2.x, 199);
    EXPECT_EQ(p.boxes[0].p2.y, 99);
    EXPECT_EQ(p.boxes[0].title, "Display");
    EXPECT_EQ(p.boxes[0].titleRgb, 0x000000u);
    Drawn before = p.boxes[1];
    // The visible screen is the middle cell, so its 100 pixels are added before cutting to a whole
    // number: 9.77 + 100 gives 109. The lower edge is 13.02, cut to 13, and the width 29.3, cut to
    // 29.
    EXPECT_EQ(before.p0.x, (LONG)(100 * (300.0f / 3072.0f) + 100));
    EXPECT_EQ(before.p0.y, (LONG)(100 * (100.0f / 768.0f)));
    EXPECT_EQ(before.p2.x - before.p0.x, (LONG)(300 * (300.0f / 3072.0f)));

    // One screen to the right: the display moves a cell, the window stays.
    ASSERT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), MOVE_RIGHT), std::vector<ULONG>{2});
    // Going one screen to the right shifts the windows to the left: from 100 to -924.
    ASSERT_EQ(rectOf(hwnd).xLeft, 100 - 1024);
    p = paint();
    EXPECT_EQ(HookParameters.lDisplayX, 200);
    ASSERT_EQ(p.boxes.size(), 2u);
    EXPECT_EQ(p.boxes[0].p0.x, 200);
    // The window keeps its place in the overview because both values moved: -924 scales to -90.2,
    // and with the display now at 200 that is 109.77, again 109.
    EXPECT_EQ(p.boxes[1].p0.x, before.p0.x);
    EXPECT_EQ(p.boxes[1].p2.x, before.p2.x);
}

TEST_F(OverviewTest, TitlesAreCutToFitAndLowRectanglesHaveNone)
{
    foreign("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 400, 500, 300);     // 48 x 39 in the overview
    foreign("Low window", 0, 100, 800, 15);                        // 78 x 1
    startThread();
    Paint p = paint();

    const Drawn *cut = p.titled("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_NE(cut, nullptr) << os2test::gpiJournalDump();
    LONG width = cut->p2.x - cut->p0.x;
    EXPECT_GT(cut->title.size(), 1u);
    EXPECT_LT(cut->title.size(), 26u);
    // The title is simply cut off; no dots show that something is missing.
    EXPECT_EQ(cut->title.find("..."), std::string::npos);
    // The drawn prefix fits; the next longer one, the last measured, does not.
    ASSERT_GE(cut->measures.size(), 2u);
    const auto &last = cut->measures.back();
    // The prefix is measured one character longer each time until it no longer fits. So the last
    // measurement is one character beyond the drawn title, and the one before it is the drawn
    // title itself.
    EXPECT_EQ(last.text.size(), cut->title.size() + 1);
    // Text has to stay below the box width less 4: in a box 48 wide, a text of 43 is drawn and one
    // of 44 is too long. The TXTBOX_CONCAT point holds the position where the next text would
    // start, thus the width.
    EXPECT_GE(last.points.at(TXTBOX_CONCAT).x, width - 4);
    const auto &drawn = cut->measures[cut->measures.size() - 2];
    EXPECT_EQ(drawn.text, cut->title);
    EXPECT_LT(drawn.points.at(TXTBOX_CONCAT).x, width - 4);

    // The low window: box drawn, no title.
    bool lowBox = false;
    // The window's 15 pixels scale to 1.95, so its box is at most 2 high, while the display's is
    // 99 and the other window's 39. That makes the height enough to pick it out.
    for (const auto &d : p.boxes)
        if (d.p2.y - d.p0.y <= 2 && d.p0.y > 0) {
            lowBox = true;
            EXPECT_EQ(d.title, "");
        }
    EXPECT_TRUE(lowBox);
}

TEST_F(OverviewTest, SwitchListTitleIsPreferred)
{
    // Created before the thread starts, together with its switch entry, so that the start-up's
    // table already holds both.
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "DesktopTestClient", "Own window text", WS_VISIBLE, 0, 0,
                                1024, 700, NULLHANDLE, HWND_TOP, 5, NULL, NULL);
    SWCNTRL swctl{};
    swctl.hwnd = hwnd;
    swctl.uchVisibility = SWL_VISIBLE;
    swctl.fbJump = SWL_JUMPABLE;
    strcpy(swctl.szSwtitle, "Switched");
    HSWITCH hsw = WinAddSwitchEntry(&swctl);
    ASSERT_NE(hsw, 0u);
    startThread();
    EXPECT_STREQ((PCSZ)entryOf(hwnd)->ucSwitchTitle, "Switched");
    EXPECT_EQ(entryOf(hwnd)->hswitchWindow, hsw);

    Paint p = paint();
    ASSERT_EQ(p.boxes.size(), 2u);
    ASSERT_FALSE(p.boxes[1].title.empty());
    // Only the first letter is compared, since the title may have been cut: S comes from the
    // switch list, O would be the window's own text.
    EXPECT_EQ(p.boxes[1].title[0], 'S');
    // Entry and window were made by this test and the fixture doesn't know them, so they are
    // removed here.
    WinRemoveSwitchEntry(hsw);
    WinDestroyWindow(hwnd);
}

TEST_F(OverviewTest, WindowsBottomUpInColourPairs)
{
    // Each new window is put on top, so "Window 7" gets table index 0 and "Window 0" index 7. The
    // steps of 50 keep them apart.
    for (int k = 0; k < 8; k++)
        foreign(("Window " + std::to_string(k)).c_str(), 50 * k, 50, 400, 400);
    startThread();
    Paint p = paint();

    // Table indexes 7 down to 0 (ours, index 8, is not drawn).
    std::vector<ULONG> fills, titles;
    // Starts at 1, because box 0 is the display.
    for (size_t i = 1; i < p.boxes.size(); i++) {
        fills.push_back(p.boxes[i].fill);
        titles.push_back(p.boxes[i].titleRgb);
    }
    // The colours go by table index and repeat after seven: index 7, drawn first, has the same
    // black fill and white title as index 0, drawn last. Each fill has its own title colour, so
    // the two lists must be read together.
    EXPECT_EQ(fills, (std::vector<ULONG>{0x000000, 0xFFFF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0x00FF00,
                                         0x0000FF, 0x000000}));
    EXPECT_EQ(titles, (std::vector<ULONG>{0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
                                          0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(p.boxes.back().title.compare(0, 3, "Win"), 0);   // index 0: the topmost, drawn last
}

TEST_F(OverviewTest, ExpandedShellDesktopIsDrawnFirst)
{
    foreign("Editor", 100, 100, 300, 200);
    foreign("Desktop", 0, 0, 1024, 768);
    foreign("Top", 500, 100, 300, 200);
    // Set before the thread starts, so that its first table and paint already know the option.
    HookParameters.ulStatusFlag |= DS_EXPANDWPS;
    startThread();
    Paint p = paint();

    ASSERT_EQ(p.boxes.size(), 4u);
    EXPECT_EQ(p.boxes[0].title.compare(0, 2, "De"), 0);
    // The grid's first frame line comes after the backdrop's own edges.
    size_t gridAt = SIZE_MAX;
    // Looks for the line from (0, 0) with its third point at x 99, the left cell's first edge. The
    // backdrop's own edges come earlier in the journal and must not be taken for it.
    for (size_t i = 0; i < p.calls.size(); i++)
        if (p.calls[i].call == "GpiPolyLine" && p.calls[i].points.at(0).x == 0 &&
            p.calls[i].points.at(0).y == 0 && p.calls[i].points.at(2).x == 99) {
            gridAt = i;
            break;
        }
    ASSERT_NE(gridAt, SIZE_MAX);
    // The reverse of the usual order, where the grid comes before any box: a backdrop drawn after
    // the grid would cover it.
    EXPECT_LT(p.firstBox, gridAt);
    EXPECT_EQ(p.boxes[1].title, "Display");
    int desktops = 0;
    for (const auto &d : p.boxes)
        desktops += d.title.compare(0, 2, "De") == 0;
    // Being drawn first, the desktop must not come again at its place among the windows. "De"
    // can't match the display's box, whose title starts with "Di".
    EXPECT_EQ(desktops, 1);
}

TEST_F(OverviewTest, OutlineFontKeepsTheArrivingExtentAsCharacterBox)
{
    startThread();
    // On the heap, as the message carries only the pointer and the thread reads the block later.
    // The test doesn't touch it after posting.
    PFATTRS pfat = (PFATTRS)calloc(1, sizeof(FATTRS));
    pfat->usRecordLength = sizeof(FATTRS);
    strcpy(pfat->szFacename, "Helv");
    pfat->lMaxBaselineExt = 14;
    pfat->fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE;
    sync();
    os2test::gpiJournalClear();
    os2test::gpiJournalStart();
    WinPostMsg(HookParameters.hwndThread, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FONTNAMESIZE), MPFROMP(pfat));
    sync();   // the font change and the paint it posts
    // The first round trip may already be queued when the font change posts its paint, which then
    // stands behind it. Only the second one is sure to come after that paint.
    sync();
    os2test::gpiJournalStop();

    std::vector<std::string> order;
    os2test::GpiCall create, box;
    bool painted = false;
    for (const auto &c : os2test::gpiJournal()) {
        if (c.hps != ThreadData.hpsClient)
            continue;
        if (c.call == "GpiDeleteSetId" || c.call == "GpiCreateLogFont" || c.call == "GpiSetCharSet" ||
            c.call == "GpiSetCharBox")
            order.push_back(c.call);
        if (c.call == "GpiCreateLogFont")
            create = c;
        if (c.call == "GpiSetCharBox")
            box = c;
        // Later texts overwrite the result, so it tells whether the last "Display" was drawn with
        // the overview's font.
        if (c.call == "GpiCharString" && c.text == "Display")
            painted = c.lcid == ZEQ_OVERVIEW_LCID;
    }
    // The old font has to give up its id before a new one can be created under it. The new one
    // must be selected before the character box can size it.
    EXPECT_EQ(order, (std::vector<std::string>{"GpiDeleteSetId", "GpiCreateLogFont", "GpiSetCharSet",
                                               "GpiSetCharBox"}));
    ASSERT_GE(create.args.size(), 2u);
    EXPECT_EQ(create.args[0], ZEQ_OVERVIEW_LCID);
    EXPECT_EQ(create.args[1], 0);                       // outline: no baseline extent
    // An outline font is sized by its character box, so the 14 that arrived as baseline extent
    // turns up here, as a fixed-point number in both directions.
    EXPECT_EQ(box.args, (std::vector<LONG>{MAKEFIXED(14, 0), MAKEFIXED(14, 0)}));
    EXPECT_TRUE(painted) << "the repaint after the font change uses the new font";
}

TEST_F(OverviewTest, BackgroundBitmapFollowsTheSettings)
{
    // A 4 x 2 24-bit bitmap file.
    // in a short directory: the setting holds 60 characters
    char dir[] = "/tmp/zeqbgXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/bg.bmp";
    {
        // 54 bytes of headers and two rows of 12: four pixels of 3 bytes each, already a multiple
        // of 4, so the rows need no padding. That makes 78 bytes.
        unsigned char bmp[54 + 2 * 12] = {'B', 'M'};
        // Copies the number in the machine's own byte order; the file format wants the low byte
        // first.
        auto put32 = [&](int at, unsigned v) { memcpy(bmp + at, &v, 4); };
        put32(2, sizeof(bmp));
        put32(10, 54);
        put32(14, 40);
        put32(18, 4);
        put32(22, 2);
        bmp[26] = 1;
        bmp[28] = 24;
        for (size_t i = 54; i < sizeof(bmp); i++)
            bmp[i] = 0x80;
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bmp, 1, sizeof(bmp), f);
        fclose(f);
    }
    // The settings hold paths in OS/2 form, so /tmp/... is written as C:\tmp\... for the same
    // file.
    std::string os2path = "C:" + path;
    for (auto &ch : os2path)
        if (ch == '/')
            ch = '\\';
    CopyText((PCHAR)HookParameters.ucBackgroundBitmap, os2path.c_str(), ZEQ_TITLELEN);
    // CopyText cuts what doesn't fit. Without this check a long path would show up later as a
    // puzzling failure to load.
    ASSERT_EQ(strlen((PCSZ)HookParameters.ucBackgroundBitmap), os2path.size()) << "path too long for the field";
    HookParameters.ulStatusFlag |= DS_BACKGROUND;
    HookParameters.ulBackgroundBitmapFlag = BB_TILED | 3;
    startThread();

    struct Case {
        ULONG flag;
        os2::BackgroundMode mode;
        // The low bits of the flag carry the number of tiles, and they count only for a tiled
        // picture: BB_NORMAL | 5 gives 0.
        ULONG tiles;
    } cases[] = {
        {BB_TILED | 3, os2::BG_TILED, 3},   // as applied at start
        {BB_SCALED, os2::BG_SCALED, 0},
        {BB_NORMAL | 5, os2::BG_NORMAL, 0},
    };
    for (const auto &c : cases) {
        HookParameters.ulBackgroundBitmapFlag = c.flag;
        // The changed flag takes effect only when this message makes the thread read the settings
        // again.
        WinPostMsg(HookParameters.hwndThread, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
        sync();
        auto bg = os2test::memoryDriver().rootBackground();
        EXPECT_EQ(bg.mode, c.mode) << c.flag;
        EXPECT_EQ(bg.tiles, c.tiles) << c.flag;
        EXPECT_EQ(bg.imageSize.cx, 4);
        EXPECT_EQ(bg.imageSize.cy, 2);
    }
    // A file that is missing or no picture that can be read is reported,
    // and the background stays as it was.
    std::string text = std::string(dir) + "/text.png", cut = std::string(dir) + "/cut.jpg";
    {
        FILE *f = fopen(text.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("just some words, renamed\n", f);
        fclose(f);
        // Begins like a JPEG file but ends after twelve bytes, so the type is recognized and the
        // picture still can't be read.
        static const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1};
        f = fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(jpegStart, 1, sizeof(jpegStart), f);
        fclose(f);
    }
    struct Bad {
        std::string file;
        const char *pmError;
    } bad[] = {
        {"C:\\no\\such\\file.bmp", "Resource not found"},
        {"C:" + text, "Invalid resource format"},
        {"C:" + cut, "Invalid resource format"},
    };
    for (Bad &b : bad) {
        for (auto &ch : b.file)
            if (ch == '/')
                ch = '\\';
        // A new responder for each file, so its list of boxes starts empty and the count of 1
        // below belongs to this file alone.
        os2test::Responder r;
        r.answerBox(IDMB_PMERROR, MBID_OK);
        CopyText((PCHAR)HookParameters.ucBackgroundBitmap, b.file.c_str(), ZEQ_TITLELEN);
        // Asks for tiles on purpose: the last good setting was BB_NORMAL, so a mode that is still
        // BG_NORMAL shows that nothing of the failed request was applied.
        HookParameters.ulBackgroundBitmapFlag = BB_TILED | 2;
        WinPostMsg(HookParameters.hwndThread, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
        sync();
        auto bg = os2test::memoryDriver().rootBackground();
        EXPECT_EQ(bg.mode, os2::BG_NORMAL) << b.file;
        EXPECT_EQ(bg.imageSize.cx, 4) << b.file;
        ASSERT_EQ(r.boxes().size(), 1u) << b.file;
        const os2test::BoxSeen &box = r.boxes()[0];
        EXPECT_EQ(box.id, (ULONG)IDMB_PMERROR);
        EXPECT_EQ(box.title, "Zeq: PM Error Message Information");
        EXPECT_NE(box.text.find("The background bitmap \"" + b.file + "\" can't be shown"), std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find("The background stays as it was"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(b.pmError), std::string::npos) << box.text;
    }

    // The file name stays in the settings; clearing the bit is enough to have the background
    // removed.
    HookParameters.ulStatusFlag &= ~DS_BACKGROUND;
    WinPostMsg(HookParameters.hwndThread, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
    sync();
    EXPECT_EQ(os2test::memoryDriver().rootBackground().mode, os2::BG_NONE);
    // rmdir takes only an empty directory, so the three files go first.
    unlink(path.c_str());
    unlink(text.c_str());
    unlink(cut.c_str());
    rmdir(dir);
}

TEST_F(OverviewTest, SnapshotBeforeAndAfterAMove)
{
    foreign("Editor - notes.txt", 100, 300, 500, 400);
    foreign("Terminal", 400, 50, 600, 300);
    foreign("Mail", 1200, 200, 500, 500);      // on the right-hand screen
    foreign("Hidden", 200, 200, 300, 300, "XTerm", false);
    startThread();
    // The same rectangle the fixture gives its client window, so the picture holds the whole
    // overview.
    RECTL rc{0, 0, 301, 100};

    sync();
    // Painted synchronously, so the pixels are there before the picture is saved.
    WinSendMsg(HookParameters.hwndThread, WM_PAINT, MPVOID, MPVOID);
    std::string before = std::string(ZEQ_ARTIFACT_DIR) + "/desktop_overview_before.png";
    ASSERT_TRUE(os2test::saveRectPng(rc, before.c_str()));
    // The display rectangle is white in the middle cell, the left cell is not.
    EXPECT_EQ(os2test::screenPixel(150, 5), 0xFFFFFFu);
    // The visible windows cover about rows 6 to 91 of the overview, so row 5 stays clear of them
    // and shows the cell itself.
    EXPECT_NE(os2test::screenPixel(50, 5), 0xFFFFFFu);

    ASSERT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), MOVE_RIGHT), std::vector<ULONG>{2});
    // No paint is sent this time: the thread has to repaint by itself as part of the move, before
    // the request's closing round trip ends.
    std::string after = std::string(ZEQ_ARTIFACT_DIR) + "/desktop_overview_after.png";
    ASSERT_TRUE(os2test::saveRectPng(rc, after.c_str()));
    // The white rectangle is now the right cell, 200 to 299, and the middle one has lost it.
    EXPECT_EQ(os2test::screenPixel(250, 5), 0xFFFFFFu);
    EXPECT_NE(os2test::screenPixel(150, 5), 0xFFFFFFu);
}
