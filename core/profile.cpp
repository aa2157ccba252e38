/* profile.cpp - the settings of HookParameters in the binary profile.
 *
 * Numbers are stored as the record's 4 bytes, texts as the whole 61-byte
 * field; keys are loaded and saved in one fixed order. A profile that
 * cannot be opened changes nothing here; the start-up applies the defaults
 * itself in that case so the program runs with sane counts and sizes.
 */
#include "profile.h"
#include "reporters.h"

#include <string.h>

#define ZEQ_UNIT "Zeq - Profile " ZEQ_VERSION

extern "C" HOOKPARAMETERS HookParameters;

typedef struct _PROFILEKEY {
    PCSZ  pszApp;
    PCSZ  pszKey;
    PVOID pField;
    ULONG cbField;
    ULONG ulDefault;            /* numbers */
    PCSZ  pszDefault;           /* texts */
} PROFILEKEY;

#define HP HookParameters
static const PROFILEKEY aKeys[] = {
    { PRF_APP_DESKTOP, "Desktop Status",        &HP.ulStatusFlag,           4, DS_DEFAULT, NULL },
    { PRF_APP_DESKTOP, "Debug Flag",            &HP.ulDebug,                4, 0, NULL },
    { PRF_APP_DESKTOP, "Scroll Percentage",     &HP.ulScrollPercentage,     4, 100, NULL },
    { PRF_APP_DESKTOP, "Click Flag",            &HP.ulClickFlag,            4, WM_BUTTON1DBLCLK, NULL },
    { PRF_APP_DESKTOP, "X Position",            &HP.swpOverview.x,          4, 0, NULL },
    { PRF_APP_DESKTOP, "Y Position",            &HP.swpOverview.y,          4, 0, NULL },
    { PRF_APP_DESKTOP, "X Size",                &HP.swpOverview.cx,         4, (ULONG)-1, NULL },
    { PRF_APP_DESKTOP, "Y Size",                &HP.swpOverview.cy,         4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "X Position",            &HP.swpSpooler.x,           4, 0, NULL },
    { PRF_APP_SPOOLER, "Y Position",            &HP.swpSpooler.y,           4, 0, NULL },
    { PRF_APP_SPOOLER, "X Size",                &HP.swpSpooler.cx,          4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "Y Size",                &HP.swpSpooler.cy,          4, (ULONG)-1, NULL },
    { PRF_APP_SPOOLER, "Splitbar Position",     &HP.ulSplitbarPosition,     4, 100, NULL },
    { PRF_APP_DESKTOP, "X Desktop Count",       &HP.ulHorizontalDesktops,   4, 3, NULL },
    { PRF_APP_DESKTOP, "Y Desktop Count",       &HP.ulVerticalDesktops,     4, 1, NULL },
    { PRF_APP_DESKTOP, "Overview FCF",          &HP.ulOverviewFCF,          4, 0x4100d80dUL, NULL },
    { PRF_APP_DESKTOP, "Background Bitmap Flag", &HP.ulBackgroundBitmapFlag, 4, 0x10003UL, NULL },
    { PRF_APP_DESKTOP, "Desktop Name",          HP.ucDesktopName,      ZEQ_TITLELEN, 0, "Desktop" },
    { PRF_APP_DESKTOP, "Window List Name",      HP.ucWindowListName,   ZEQ_TITLELEN, 0, "Window List" },
    { PRF_APP_DESKTOP, "Background Bitmap",     HP.ucBackgroundBitmap, ZEQ_TITLELEN, 0, "\\OS2\\BITMAP\\OS2LOGO.BMP" },
    { PRF_APP_DESKTOP, "Window Font",           HP.ucWindowFont,       ZEQ_TITLELEN, 0, "8.Helv" },
    { PRF_APP_DESKTOP, "Popup-Menu Font",       HP.ucPopupMenuFont,    ZEQ_TITLELEN, 0, "8.Helv" },
    { PRF_APP_DESKTOP, "Spooler Font",          HP.ucSpoolerFont,      ZEQ_TITLELEN, 0, "8.Helv" },
};
#undef HP

#define KEY_COUNT (sizeof(aKeys) / sizeof(aKeys[0]))

static void SetDefault(const PROFILEKEY *pKey)
{
    if (pKey->pszDefault != NULL) {
        memset(pKey->pField, 0, pKey->cbField);
        strncpy((PCHAR)pKey->pField, pKey->pszDefault, pKey->cbField - 1);
    } else {
        memcpy(pKey->pField, &pKey->ulDefault, 4);
    }
}

void ProfileDefaults(void)
{
    ULONG ulIndex;

    for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++)
        SetDefault(&aKeys[ulIndex]);
    HookParameters.ulStatusFlag &= DS_PROFILEMASK;
}

static BOOL LoadKey(HINI hini, const PROFILEKEY *pKey)
{
    BYTE  abValue[ZEQ_TITLELEN];
    ULONG cbValue = pKey->cbField;

    memset(abValue, 0, sizeof(abValue));
    if (!PrfQueryProfileData(hini, pKey->pszApp, pKey->pszKey, abValue, &cbValue))
        return FALSE;
    if (pKey->pszDefault == NULL) {
        /* A number must be whole; anything shorter counts as unreadable. */
        if (cbValue != 4)
            return FALSE;
        memcpy(pKey->pField, abValue, 4);
    } else {
        /* A text longer than its field is cut inside the field. */
        abValue[pKey->cbField - 1] = 0;
        memcpy(pKey->pField, abValue, pKey->cbField);
    }
    return TRUE;
}

ULONG AccessProfile(PCSZ pszProfile, ULONG ulMode)
{
    HINI  hini;
    ULONG ulIndex;
    BOOL  fFailed = FALSE;
    ULONG ulStatus;

    hini = PrfOpenProfile(HookParameters.hab, pszProfile);
    if (hini == NULLHANDLE) {
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_INFORMATION,
                 "Can't save configuration data into ZEQ.INI - continuing... ");
        return 1;
    }

    if (ulMode == PROFILE_LOAD) {
        for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++) {
            if (!LoadKey(hini, &aKeys[ulIndex])) {
                SetDefault(&aKeys[ulIndex]);
                fFailed = TRUE;
            }
        }
        HookParameters.ulStatusFlag &= DS_PROFILEMASK;
    } else {
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
        for (ulIndex = 0; ulIndex < KEY_COUNT; ulIndex++) {
            const PROFILEKEY *pKey = &aKeys[ulIndex];
            BOOL fWritten;
            if (pKey->pField == &HookParameters.ulStatusFlag) {
                ulStatus = HookParameters.ulStatusFlag & DS_PROFILEMASK;
                fWritten = PrfWriteProfileData(hini, pKey->pszApp, pKey->pszKey, &ulStatus, 4);
            } else {
                fWritten = PrfWriteProfileData(hini, pKey->pszApp, pKey->pszKey, pKey->pField,
                                               pKey->cbField);
            }
            if (!fWritten)
                fFailed = TRUE;
        }
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    }

    if (!PrfCloseProfile(hini))
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_INFORMATION,
                 "Can't save configuration data into ZEQ.INI - continuing... ");
    return fFailed ? 0 : 1;
}
