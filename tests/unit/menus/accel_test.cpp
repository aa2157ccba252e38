// Accelerator tables: loading, copying, and the translation of WM_CHAR.
#include "menutest.hpp"

namespace {

// Takes accelerator tables from resource to command: a table is loaded, applied to hand-built
// WM_CHAR messages, copied in part, attached to the queue and to a window, and then driven by
// injected keys through a standard frame. The array here is what the expectations rest on, by its
// command ids, its size and the order of its entries. Tables made in a test are destroyed there,
// because the queue they can be attached to outlives the test. Loading strings from the same
// resource block is checked alongside.
const ACCEL aAccel[] = {
    {AF_VIRTUALKEY, VK_F3, 303},
    {AF_VIRTUALKEY | AF_CONTROL | AF_ALT, VK_F3, 309},
    {AF_VIRTUALKEY | AF_ALT, VK_SYSRQ, 308},
    {AF_CHAR | AF_CONTROL, 'O', 101},
    {AF_CHAR, 'q', 102},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
    {AF_VIRTUALKEY | AF_HELP, VK_F1, 306},
};

// The tests also ask this block for accelerator table 9257 and string 9002, which it does not
// define, to see the failing path.
OS2_RESOURCES_BEGIN(accel)
    OS2_RESOURCE_ARRAY(RT_ACCELTABLE, 9256, aAccel)
    OS2_RESOURCE(RT_STRING, 9001, "Zeq - Vantrel")
OS2_RESOURCES_END(accel)

QMSG charMsg(HWND hwnd, USHORT fs, USHORT ch, USHORT vk)
{
    QMSG q = {};
    q.hwnd = hwnd;
    q.msg = WM_CHAR;
    // The low word holds the KC_ flags, followed by a repeat count of 1 and a scan code of 0.
    q.mp1 = MPFROMSH2CH(fs, 1, 0);
    // The character goes in the low word and the virtual key in the high one; a case fills in one
    // and leaves the other 0.
    q.mp2 = MPFROM2SHORT(ch, vk);
    return q;
}

TEST_F(MenuTest, AcceleratorsTranslateMatchingKeysOnly)
{
    HACCEL h = WinLoadAccelTable(hab, NULLHANDLE, 9256);
    ASSERT_NE(h, NULLHANDLE);
    // An expected message of WM_CHAR stands for "not translated", and the command is then not
    // looked at.
    struct Case { USHORT fs; USHORT ch; USHORT vk; ULONG msg; USHORT cmd; } cases[] = {
        {KC_VIRTUALKEY, 0, VK_F3, WM_COMMAND, 303},
        {KC_VIRTUALKEY | KC_CTRL | KC_ALT, 0, VK_F3, WM_COMMAND, 309},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_F3, WM_CHAR, 0},            // extra shift: no match
        {KC_VIRTUALKEY | KC_ALT, 0, VK_SYSRQ, WM_COMMAND, 308},
        {KC_CHAR | KC_CTRL, 'o', 0, WM_COMMAND, 101},                 // letters in either case
        {KC_CHAR | KC_CTRL, 0x0f, 0, WM_COMMAND, 101},                // as a control character
        {KC_CHAR, 'o', 0, WM_CHAR, 0},                                // Ctrl missing
        {KC_CHAR | KC_SHIFT, 'Q', 0, WM_COMMAND, 102},
        {KC_CHAR | KC_ALT, 'q', 0, WM_CHAR, 0},
        {KC_VIRTUALKEY, 0, VK_F4, WM_SYSCOMMAND, SC_CLOSE},
        {KC_VIRTUALKEY, 0, VK_F1, WM_HELP, 306},
        {KC_VIRTUALKEY | KC_KEYUP, 0, VK_F3, WM_CHAR, 0},             // releases never translate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fs " << c.fs << " ch " << c.ch << " vk " << c.vk);
        // Built anew for each case, since a match rewrites the message in place.
        QMSG q = charMsg(owner, c.fs, c.ch, c.vk);
        BOOL done = WinTranslateAccel(hab, owner, h, &q);
        EXPECT_EQ(done, c.msg != WM_CHAR);
        EXPECT_EQ(q.msg, c.msg);
        // An untranslated message still has its key flags in mp1, so the command is compared only
        // after a match.
        if (done) {
            EXPECT_EQ(SHORT1FROMMP(q.mp1), c.cmd);
            EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
            EXPECT_EQ(q.hwnd, owner);
        }
    }
    EXPECT_TRUE(WinDestroyAccelTable(h));
    QMSG q = charMsg(owner, KC_VIRTUALKEY, 0, VK_F3);
    // The handle is dead now: F3 matched above, yet translating with it fails, and so does
    // destroying it again.
    EXPECT_FALSE(WinTranslateAccel(hab, owner, h, &q));
    EXPECT_FALSE(WinDestroyAccelTable(h));
}

TEST_F(MenuTest, FrameAndQueueTablesAndCopies)
{
    HACCEL h = WinLoadAccelTable(hab, NULLHANDLE, 9256);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(WinLoadAccelTable(hab, NULLHANDLE, 9257), NULLHANDLE);

    ULONG need = WinCopyAccelTable(h, NULL, 0);
    // The 4 bytes are the two USHORTs, count and code page, ahead of the entries. Seven entries of
    // 6 bytes give 4 + 42 = 46.
    EXPECT_EQ(need, 4 + sizeof aAccel);
    struct { USHORT c, cp; ACCEL a[2]; } small = {};
    // With room for two entries the copy is 4 + 2 * 6 = 16 bytes. Its count must say 2 and not 7,
    // because the struct is passed on as a complete table below.
    EXPECT_EQ(WinCopyAccelTable(h, (PACCELTABLE)&small, sizeof small), sizeof small);
    EXPECT_EQ(small.c, 2);
    EXPECT_EQ(small.a[1].cmd, 309);
    HACCEL h2 = WinCreateAccelTable(hab, (PACCELTABLE)&small);
    ASSERT_NE(h2, NULLHANDLE);

    // Frame table first, then the queue's; none given: nothing translates.
    QMSG q = charMsg(owner, KC_VIRTUALKEY, 0, VK_F3);
    // F3 is in the loaded table, but that table is not attached to anything yet.
    EXPECT_FALSE(WinTranslateAccel(hab, owner, NULLHANDLE, &q));
    // Without a window the table becomes the queue's.
    ASSERT_TRUE(WinSetAccelTable(hab, h2, NULLHANDLE));
    EXPECT_EQ(WinQueryAccelTable(hab, NULLHANDLE), h2);
    q = charMsg(owner, KC_CHAR, 'q', 0);
    EXPECT_FALSE(WinTranslateAccel(hab, owner, NULLHANDLE, &q));   // not in the copy
    ASSERT_TRUE(WinSetAccelTable(hab, h, owner));
    EXPECT_EQ(WinQueryAccelTable(hab, owner), h);
    q = charMsg(owner, KC_CHAR, 'q', 0);
    // The same key failed with the queue's two-entry copy, so this match must come from the
    // window's own table.
    EXPECT_TRUE(WinTranslateAccel(hab, owner, NULLHANDLE, &q));
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 102);
    // The queue is shared by later tests, so the table is detached before it is destroyed.
    WinSetAccelTable(hab, NULLHANDLE, NULLHANDLE);
    WinDestroyAccelTable(h2);
    WinDestroyAccelTable(h);
    // The table was still set on the owner when it was destroyed; the query must not hand out the
    // dead handle.
    EXPECT_EQ(WinQueryAccelTable(hab, owner), NULLHANDLE);
}

TEST_F(MenuTest, StringsFromTheProgramsResources)
{
    char buf[8];
    // The length leaves out the closing zero: 8 bytes hold 7 characters.
    EXPECT_EQ(WinLoadString(hab, NULLHANDLE, 9001, sizeof buf, buf), 7);
    EXPECT_STREQ(buf, "Zeq - V");   // cut to the buffer
    EXPECT_EQ(WinLoadString(hab, NULLHANDLE, 9002, sizeof buf, buf), 0);
    // The buffer still held the cut string, so a failed load has to empty it.
    EXPECT_STREQ(buf, "");
    // Another module's handle does not see the program's resources.
    EXPECT_EQ(WinLoadString(hab, (HMODULE)0x7777, 9001, sizeof buf, buf), 0);
    char err[64];
    HMODULE hmod = NULLHANDLE;
    ASSERT_EQ(DosLoadModule(err, sizeof err, "DOSCALL1", &hmod), 0u);
    EXPECT_EQ(WinLoadString(hab, hmod, 9001, sizeof buf, buf), 0);
    DosFreeModule(hmod);
}

TEST_F(MenuTest, FrameTableTurnsTypedKeysIntoCommandsForTheClient)
{
    ULONG fcf = FCF_TITLEBAR | FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    // FCF_ACCELTABLE makes the frame load table 9256. The client is of the recording class, so
    // commands sent to it end up in ownerLog().
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "MenuTestOwner", "Keys", 0,
                                    NULLHANDLE, 9256, &client);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_NE(client, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, client);
    os2test::pumpMessages();
    // Drops what creating and activating the window may have logged.
    ownerLog().clear();

    os2test::key(VK_F3, 0);
    os2test::key(VK_F3, 0, KC_CTRL | KC_ALT);
    os2test::key(VK_F5, 0);                 // not in the table: stays a key
    os2test::pumpMessages();
    std::vector<OwnerMsg> commands;
    for (const OwnerMsg &m : ownerLog())
        if (m.msg == WM_COMMAND)
            commands.push_back(m);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)commands[0].mp1), 303);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)commands[0].mp2), CMDSRC_ACCELERATOR);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)commands[1].mp1), 309);
    WinDestroyWindow(frame);
}

} // namespace
