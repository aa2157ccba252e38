// zeqtestmod - a module with an ordinal table, loaded by name in tests.
#include "os2def.h"
#include "os2module.h"

extern "C" {
__attribute__((visibility("default"))) ULONG ZeqTestValue = 0x1234;

ULONG APIENTRY ZEQTEST_Answer(void) { return 42; }
ULONG APIENTRY ZEQTEST_Twice(ULONG v) { return v * 2; }
}

OS2_ORDINALS_BEGIN
    OS2_ORDINAL(1, ZEQTEST_Answer)
    OS2_ORDINAL(7, ZEQTEST_Twice)
    { 3, "ZeqTestValue", (PFN)(void *)&ZeqTestValue },
OS2_ORDINALS_END
