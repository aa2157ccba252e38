// Base types and parameter packing of the platform headers.
#include "os2.h"
#include <gtest/gtest.h>

// Packs values into message parameters, results and fixed-point numbers and reads each part back,
// including negative ones.
TEST(BaseTypes, PackingRoundTrips)
{
    MPARAM mp = MPFROM2SHORT(0x1234, 0xfedc);
    EXPECT_EQ(SHORT1FROMMP(mp), 0x1234);
    EXPECT_EQ(SHORT2FROMMP(mp), 0xfedc);
    mp = MPFROMSH2CH(7, 'a', 'b');
    EXPECT_EQ(SHORT1FROMMP(mp), 7);
    EXPECT_EQ(CHAR3FROMMP(mp), 'a');
    EXPECT_EQ(CHAR4FROMMP(mp), 'b');
    MRESULT mr = MRFROM2SHORT(-1, 3);
    EXPECT_EQ((SHORT)SHORT1FROMMR(mr), -1);
    EXPECT_EQ(SHORT2FROMMR(mr), 3);
    // 2 * 0x10000 + 0x8000 = 0x28000, which is 2.5 in 16.16.
    EXPECT_EQ(MAKEFIXED(2, 0x8000), 0x28000);
    EXPECT_EQ(FIXEDINT(MAKEFIXED(-3, 0)), -3);
}
