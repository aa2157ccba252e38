/* profile.cpp - the settings of HookParameters in the binary profile.
 *
 * Numbers are stored as the record's 4 bytes, texts as the whole 61-byte
 * field; keys are loaded and saved in one fixed order, and a save writes
 * the file once. A profile that cannot be opened changes nothing here; the
 * start-up applies the defaults itself in that case so the program runs
 * with sane counts and sizes.
 */
#include "profile.h"
#include "reporters.h"
#include "zeqmain.h"

#include <string.h>

// One table ties each setting's place in HookParameters to its profile key and default, and
// defaults, loading and saving all walk that table through the same field lookup. A load treats
// every key on its own and falls back to that key's default, while a save first gathers pointers
// to all the values and then hands them over in a single call. The status flag is the exception on
// each path: it passes through DS_PROFILEMASK, so bits outside the mask neither reach the profile
// nor come back from it.
#define ZEQ_UNIT "Zeq - Profile " ZEQ_VERSION

// pszDefault also tells the kinds apart: NULL means a number, which needs a cbField of 4, and
// anything else means a text.
typedef struct _PROFILEKEY {
    PCSZ  pszApp;
    PCSZ  pszKey;
    ULONG ulOffset;             /* of the field in HOOKPARAMETERS */
    ULONG cbField;
    ULONG ulDefault;            /* numbers */
    PCSZ  pszDefault;           /* texts */
} PROFILEKEY;

// The application and key names together identify an entry, so "X Position" can stand under both
// applications. A default size of (ULONG)-1 reads as -1 in the signed cx and cy, which
// OverviewPlaceFrame takes as not yet set: on a 1024 by 768 desktop it then chooses 1024 / 3 = 341
// by 768 / 4 = 192.
static const PROFILEKEY aKeys[] = {
    { PRF_APP_DESKTOP, "Desktop Status",        offsetof(HOOKPARAMETERS, ulStatusFlag),           4, DS_DEFAULT, NULL },
    { PRF_APP_DESKTOP, "Debug Flag",            offsetof(HOOKPARAMETERS, ulDebug),                4, 0, NULL },
    { PRF_APP_DESKTOP, "Scroll Percentage",     offsetof(HOOKPARAMETERS, ulScrollPercentage),     4, 100, NULL },
    { PRF_APP_DESKTOP, "Click Flag",            offsetof(HOOKPARAMETERS, ulClickFlag),            4, WM_BUTTON1DBLCLK, NULL },
    { PRF_APP_DESKTOP, "X Position",            offsetof(HOOKPARAMETERS, swpOverview.x),          4, 0, NULL },
    { PRF_APP_DESKTOP, "Y Position",            offsetof(HOOKPARAMETERS, swpOverview.y),          4, 0, NULL },
    { PRF_APP_DESKTOP, "X Size",                offsetof(HOOKPARAMETERS, swpOverview.cx),         4, (ULONG)-1, NULL },
    { PRF_APP_DESKTOP, "Y Size",                offsetof(HOOKPARAMETERS, swpOverview.cy),         4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "X Position",            offsetof(HOOKPARAMETERS, swpSpooler.x),           4, 0, NULL },
    { PRF_APP_SPOOLER, "Y Position",            offsetof(HOOKPARAMETERS, swpSpooler.y),           4, 0, NULL },
    { PRF_APP_SPOOLER, "X Size",                offsetof(HOOKPARAMETERS, swpSpooler.cx),          4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "Y Size",                offsetof(HOOKPARAMETERS, swpSpooler.cy),          4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "Splitbar Position",     offsetof(HOOKPARAMETERS, ulSplitbarPosition),     4, 100, NULL },
    { PRF_APP_DESKTOP, "X Desktop Count",       offsetof(HOOKPARAMETERS, ulHorizontalDesktops),   4, 3, NULL },
    { PRF_APP_DESKTOP, "Y Desktop Count",       offsetof(HOOKPARAMETERS, ulVerticalDesktops),     4, 1, NULL },
    { PRF_APP_DESKTOP, "Overview FCF",          offsetof(HOOKPARAMETERS, ulOverviewFCF),          4, 0x4100d80dUL, NULL },
    { PRF_APP_DESKTOP, "Background Bitmap Flag", offsetof(HOOKPARAMETERS, ulBackgroundBitmapFlag), 4, 0x10003UL, NULL },
    { PRF_APP_DESKTOP, "Desktop Name",          offsetof(HOOKPARAMETERS, ucDesktopName),      ZEQ_TITLELEN, 0, "Desktop" },
    { PRF_APP_DESKTOP, "Window List Name",      offsetof(HOOKPARAMETERS, ucWindowListName),   ZEQ_TITLELEN, 0, "Window List" },
    { PRF_APP_DESKTOP, "Background Bitmap",     offsetof(HOOKPARAMETERS, ucBackgroundBitmap), ZEQ_TITLELEN, 0, "\\OS2\\BITMAP\\OS2LOGO.BMP" },
    { PRF_APP_DESKTOP, "Window Font",           offsetof(HOOKPARAMETERS, ucWindowFont),       ZEQ_TITLELEN, 0, "8.Helv" },
    { PRF_APP_DESKTOP, "Popup-Menu Font",       offsetof(HOOKPARAMETERS, ucPopupMenuFont),    ZEQ_TITLELEN, 0, "8.Helv" },
    { PRF_APP_DESKTOP, "Spooler Font",          offsetof(HOOKPARAMETERS, ucSpoolerFont),      ZEQ_TITLELEN, 0, "8.Helv" },
};

// This must stay a compile-time constant, because it also sizes the write list in AccessProfile. A
// new table row is then picked up everywhere.
#define KEY_COUNT (sizeof(aKeys) / sizeof(aKeys[0]))

static PVOID FieldOf(const PROFILEKEY *pKey)
{
    // The cast to bytes matters, since ulOffset comes from offsetof and counts bytes.
    return (PBYTE)pHookParameters + pKey->ulOffset;
}

static void SetDefault(const PROFILEKEY *pKey)
{
    if (pKey->pszDefault != NULL) {
        // A save writes the whole field, so clearing it first keeps remains of a longer earlier
        // text out of the profile.
        memset(FieldOf(pKey), 0, pKey->cbField);
        CopyText((PCHAR)FieldOf(pKey), pKey->pszDefault, pKey->cbField);
    } else {
        memcpy(FieldOf(pKey), &pKey->ulDefault, 4);
    }
}

void ProfileDefaults(void)
{
    ULONG ulIndex;

    for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++)
        SetDefault(&aKeys[ulIndex]);
    // SetDefault has replaced the whole flag word, so bits outside the mask end up clear even if
    // they were set before the call.
    HookParameters.ulStatusFlag &= DS_PROFILEMASK;
}

static BOOL LoadKey(HINI hini, const PROFILEKEY *pKey)
{
    // The buffer must be at least as large as the largest cbField in the table, because cbField is
    // passed as its capacity.
    BYTE  abValue[ZEQ_TITLELEN];
    // Goes in as the room available and comes back as the length of the stored data.
    ULONG cbValue = pKey->cbField;

    // Zeros behind a short value terminate it: a text stored as 6 bytes without a terminator is
    // followed by 55 zeros in a 61-byte field.
    memset(abValue, 0, sizeof(abValue));
    // The field is still untouched on a FALSE return, and the caller fills in the default.
    if (!PrfQueryProfileData(hini, pKey->pszApp, pKey->pszKey, abValue, &cbValue))
        return FALSE;
    if (pKey->pszDefault == NULL) {
        /* A number must be whole; anything shorter counts as unreadable. */
        if (cbValue != 4)
            return FALSE;
        memcpy(FieldOf(pKey), abValue, 4);
    } else {
        /* A text longer than its field is cut inside the field. */
        abValue[pKey->cbField - 1] = 0;
        memcpy(FieldOf(pKey), abValue, pKey->cbField);
    }
    return TRUE;
}

ULONG AccessProfile(PCSZ pszProfile, ULONG ulMode)
{
    HINI  hini;
    ULONG ulIndex;
    BOOL  fFailed = FALSE;
    ULONG ulStatus;
    // The entries hold pointers, not copies, so the fields and ulStatus must stay valid until the
    // list has been written.
    PRFWRITEITEM aWrites[KEY_COUNT];

    hini = PrfOpenProfile(HookParameters.hab, pszProfile);
    if (hini == NULLHANDLE) {
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_INFORMATION,
                 "Can't save configuration data into ZEQ.INI - continuing... ");
        return 1;
    }

    if (ulMode == PROFILE_LOAD) {
        for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++) {
            // One missing or unreadable key does not stop the load; the others still get their
            // stored values, and the result of 0 tells that at least one default was used.
            if (!LoadKey(hini, &aKeys[ulIndex])) {
                SetDefault(&aKeys[ulIndex]);
                fFailed = TRUE;
            }
        }
        // This has to follow the loop, which is what fills the flag word.
        HookParameters.ulStatusFlag &= DS_PROFILEMASK;
    } else {
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
        /* All keys in one save of the file, so that a crash leaves the
         * settings all old or all new, never some of each. */
        ulStatus = HookParameters.ulStatusFlag & DS_PROFILEMASK;
        for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++) {
            const PROFILEKEY *pKey = &aKeys[ulIndex];
            aWrites[ulIndex].pszApp = pKey->pszApp;
            aWrites[ulIndex].pszKey = pKey->pszKey;
            // The status flag is written from the masked copy so that the running program keeps
            // its other bits. With a mask of 0x0F, a flag of 0x35 would be stored as 0x05 and stay
            // 0x35 in memory.
            if (pKey->ulOffset == offsetof(HOOKPARAMETERS, ulStatusFlag))
                aWrites[ulIndex].pData = &ulStatus;
            else
                aWrites[ulIndex].pData = FieldOf(pKey);
            aWrites[ulIndex].cchDataLen = pKey->cbField;
        }
        if (!PrfWriteProfileDataList(hini, KEY_COUNT, aWrites))
            fFailed = TRUE;
        // Reached after a failed write too, so the wait pointer does not stay up.
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    }

    // A failing close is reported to the user but does not alter the result, which reflects the
    // keys alone.
    if (!PrfCloseProfile(hini))
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_INFORMATION,
                 "Can't save configuration data into ZEQ.INI - continuing... ");
    return fFailed ? 0 : 1;
}
