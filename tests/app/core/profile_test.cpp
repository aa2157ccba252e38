// Loading and saving the settings: defaults, masking of the run-time bits,
// bounded texts, and a profile that cannot be opened.
#include "profile.h"
#include "reporters.h"
#include "zeqmain.h"
#include "os2test_dlg.h"

#include <gtest/gtest.h>
#include <cerrno>
#include "os2test_prf.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>


namespace {

// Stands in for the user at message boxes: notes each box's window id in the vector passed as
// pUser, which SetUp sets to the fixture's boxes, and answers OK so the test runs on.
ULONG APIENTRY CountBox(PVOID pUser, const OS2TESTBOX *pbox)
{
    static_cast<std::vector<ULONG> *>(pUser)->push_back(pbox->idWindow);
    return MBID_OK;
}

// Gives each test its own temporary directory and a cleared HookParameters. No ZEQ.INI exists
// there until Write or a save makes one.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        // HookParameters is global and outlives a test, so leftovers could pass for loaded values.
        // The clear wipes hab too, hence the assignment after it.
        std::memset(&HookParameters, 0, sizeof HookParameters);
        HookParameters.hab = hab;
        OS2TESTRESPONDER r{CountBox, nullptr, nullptr, &boxes};
        Os2TestSetResponder(&r);
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char tmpl[] = "/tmp/zeqprofXXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/ZEQ.INI";
    }
    void TearDown() override
    {
        // The responder holds a pointer to boxes, which dies with the fixture, so it is withdrawn
        // first.
        Os2TestSetResponder(nullptr);
        // rmdir takes only an empty directory, so the file goes first. A test that never created
        // it makes this call fail harmlessly.
        std::remove(path.c_str());
        rmdir(dir.c_str());
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // Puts one raw value into the profile, with cb free to disagree with the size a load expects.
    // For texts cb counts the terminating null.
    void Write(PCSZ app, PCSZ key, const void *data, ULONG cb)
    {
        HINI hini = PrfOpenProfile(hab, path.c_str());
        ASSERT_NE(hini, NULLHANDLE);
        ASSERT_TRUE(PrfWriteProfileData(hini, app, key, const_cast<void *>(data), cb));
        PrfCloseProfile(hini);
    }
    HAB hab = 0;
    HMQ hmq = 0;
    std::string dir, path;
    std::vector<ULONG> boxes;
};

TEST_F(Profile, EmptyProfileGivesEveryDefaultAndReportsIt)
{
    EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_LOAD), 0u);
    EXPECT_EQ(HookParameters.ulStatusFlag, 0x605aUL);
    EXPECT_EQ(HookParameters.ulScrollPercentage, 100UL);
    EXPECT_EQ(HookParameters.ulClickFlag, 115UL);
    EXPECT_EQ(HookParameters.swpOverview.cx, -1);
    EXPECT_EQ(HookParameters.swpSpooler.cy, -1);
    EXPECT_EQ(HookParameters.ulSplitbarPosition, 100UL);
    EXPECT_EQ(HookParameters.ulHorizontalDesktops, 3UL);
    EXPECT_EQ(HookParameters.ulVerticalDesktops, 1UL);
    EXPECT_EQ(HookParameters.ulOverviewFCF, 0x4100d80dUL);
    EXPECT_EQ(HookParameters.ulBackgroundBitmapFlag, 0x10003UL);
    EXPECT_STREQ((char *)HookParameters.ucDesktopName, "Desktop");
    EXPECT_STREQ((char *)HookParameters.ucWindowListName, "Window List");
    EXPECT_STREQ((char *)HookParameters.ucBackgroundBitmap, "\\OS2\\BITMAP\\OS2LOGO.BMP");
    EXPECT_STREQ((char *)HookParameters.ucSpoolerFont, "8.Helv");
    EXPECT_TRUE(boxes.empty());   // the caller reports a 0 result
}

TEST_F(Profile, SaveStoresNoRunTimeBitsAndLoadsBack)
{
    ProfileDefaults();
    HookParameters.ulStatusFlag = DS_WORKPLACE | DS_QUIT | DS_SLIDINGFOCUS | DS_OVERVIEW;
    HookParameters.ulDebug = 2;
    HookParameters.swpOverview.x = 17;
    HookParameters.swpOverview.cy = 200;
    std::strcpy((char *)HookParameters.ucWindowFont, "10.Courier");
    EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 1u);

    // Wiping the record between save and load means the values checked below can only have come
    // from the file.
    std::memset(&HookParameters, 0, sizeof HookParameters);
    HookParameters.hab = hab;
    EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_LOAD), 1u);
    EXPECT_EQ(HookParameters.ulStatusFlag, (ULONG)(DS_SLIDINGFOCUS | DS_OVERVIEW));
    EXPECT_EQ(HookParameters.ulDebug, 2UL);
    EXPECT_EQ(HookParameters.swpOverview.x, 17);
    EXPECT_EQ(HookParameters.swpOverview.cy, 200);
    EXPECT_STREQ((char *)HookParameters.ucWindowFont, "10.Courier");

    HINI hini = PrfOpenProfile(hab, path.c_str());
    ULONG cb = 0;
    ASSERT_TRUE(PrfQueryProfileSize(hini, PRF_APP_DESKTOP, "Window Font", &cb));
    // "10.Courier" needs just 11 bytes with its null; 61 is room for 60 characters and the null.
    EXPECT_EQ(cb, 61u);      // the whole field is stored
    PrfCloseProfile(hini);
}

TEST_F(Profile, StatusLosesHighBitsAndLongTextsStayInTheirField)
{
    ULONG ulStatus = 0xff00605a;
    Write(PRF_APP_DESKTOP, "Desktop Status", &ulStatus, 4);
    std::string longName(100, 'N');
    Write(PRF_APP_DESKTOP, "Desktop Name", longName.c_str(), longName.size() + 1);
    ULONG ulShort = 7;
    Write(PRF_APP_DESKTOP, "X Desktop Count", &ulShort, 2);   // a damaged number
    // Leaves the field full and without a null, so the default text must bring its own terminator
    // to compare equal.
    std::memset(HookParameters.ucWindowListName, 'Q', sizeof HookParameters.ucWindowListName);
    AccessProfile(path.c_str(), PROFILE_LOAD);
    EXPECT_EQ(HookParameters.ulStatusFlag, 0x605aUL);
    // 101 bytes were stored; 60 characters and a null are kept.
    EXPECT_EQ(std::strlen((char *)HookParameters.ucDesktopName), 60u);
    // Two bytes are too few for a ULONG, so the default 3 is used, not the stored 7.
    EXPECT_EQ(HookParameters.ulHorizontalDesktops, 3UL);
    EXPECT_STREQ((char *)HookParameters.ucWindowListName, "Window List");
}

TEST_F(Profile, FailedWriteGivesZero)
{
    ProfileDefaults();
    os2test::injectSaveFailure(ENOSPC, 0);
    EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 0u);
    // The injected failure is global state and would spoil the saves of later tests.
    os2test::injectSaveFailure(0, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Profile, UnopenableProfileIsReportedAndChangesNothing)
{
    // 5 is neither the cleared 0 nor the default 3, so a reset of either kind would show.
    HookParameters.ulHorizontalDesktops = 5;
    for (std::string bad : {std::string(""), dir + "/no/such/dir/ZEQ.INI"}) {
        boxes.clear();
        // The result is 1 although nothing was loaded: the box has already told the user, and a 0
        // would have the caller report it again.
        EXPECT_EQ(AccessProfile(bad.c_str(), PROFILE_LOAD), 1u) << bad;
        EXPECT_EQ(AccessProfile(bad.c_str(), PROFILE_SAVE), 1u) << bad;
        // One box from the load and one from the save; the assertion also guards the index below.
        ASSERT_EQ(boxes.size(), 2u) << bad;
        EXPECT_EQ(boxes[0], (ULONG)IDMB_PROFILE);
        EXPECT_EQ(HookParameters.ulHorizontalDesktops, 5UL);
    }
}

} // namespace
