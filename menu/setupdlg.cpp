/* setupdlg.cpp - the menu setup dialog (700): one level of the menu tree
 * in a list, and the buttons that move between levels and add, change,
 * remove and reorder entries.
 *
 * Every change goes to the tree and to the popup menu at once; only ~Save
 * writes the file. Links are changed under the tree's lock, so the
 * working thread never walks into a half-linked node; the popup menu is
 * updated after the lock is given back (it lives on this thread).
 */
#define ZEQ_UNIT "Zeq - Menu Setup " ZEQ_VERSION

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"
#include "smalldlg.h"
#include "proginst.h"
#include "setupdlg.h"
#include "objimport.h"

#define SETUP_NEWTITLE          "Insert here please"
#define SETUP_NODIALOG          "Creation of a dialog box failed - continuing..."
#define SETUP_TOPLINES          7       /* lines shown above the remembered one */

PFNPROGRAMDIALOG pfnProgramDialog = ProgramInstallation;
PFNWP pfnSetupListBoxProcedure = NULL;
PFNWP pfnSetupDropProcedure = ObjectDropListProcedure;
LONG  lSetupIndex = 0;

/* The fixed control entries: their exact texts and ids. */
static const struct {
    PCSZ  pszText;
    ULONG id;
} aControlIds[] = {
    { CTRL_CONFIGMENU, ID_CONFIGMENU },
    { CTRL_CONFIGDESKTOP, ID_CONFIGDESKTOP },
    { CTRL_ABOUT, ID_ABOUT },
    { CTRL_SHUTDOWN, ID_SHUTDOWN },
    { CTRL_HELP, ID_HELP },
    { CTRL_EXIT, ID_EXIT },
    { CTRL_SPOOLER, ID_SPOOLER },
};

ULONG ControlEntryId(PCSZ pszText)
{
    size_t i;

    for (i = 0; i < sizeof(aControlIds) / sizeof(aControlIds[0]); i++)
        if (strcmp(pszText, aControlIds[i].pszText) == 0)
            return aControlIds[i].id;
    return 0;
}

BOOL SetupListLine(PMENUDATA pMD, PSZ pszLine, size_t cbLine)
{
    if (!pMD || pMD->Item == ENTRY_EMPTY)
        return FALSE;
    if (pMD->Item == ENTRY_SUBMENU)
        snprintf(pszLine, cbLine, "%s >>", pMD->PgmTitle);
    else
        snprintf(pszLine, cbLine, "%s", pMD->PgmTitle);
    return TRUE;
}

static BOOL IsFirstOfLevel(PMENUDATA pMD)
{
    return !pMD->Back || pMD->Back->Submenu == pMD;
}

static VOID ReportNoDialog(HWND hwndOwner)
{
    PMERROR(HookParameters.hab, hwndOwner, IDMB_DIALOG, MB_MOVEABLE | MB_HELP | MB_ERROR, SETUP_NODIALOG);
}

/* The selected line and its node; NULL with no selection. */
static PMENUDATA SelectedNode(HWND hwndDlg, PLONG plIndex)
{
    LONG lIndex, i;
    PMENUDATA pMD;

    lIndex = LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDLB_SETUP, LM_QUERYSELECTION,
                                          MPFROMSHORT(LIT_FIRST), MPVOID));
    if (lIndex < 0)
        return NULL;
    pMD = HookParameters.pMenuCurrent;
    for (i = 0; pMD && i < lIndex; i++)
        pMD = pMD->Next;
    if (pMD && pMD->Item == ENTRY_EMPTY)
        pMD = NULL;
    if (pMD && plIndex)
        *plIndex = lIndex;
    return pMD;
}

static VOID RefillList(HWND hwndDlg)
{
    WinSendMsg(hwndDlg, WM_SETUPLISTBOX, MPFROMP(HookParameters.pMenuCurrent), MPVOID);
}

/* Runs one of the dialogs that edit a record: 400, 800 or 850. */
static ULONG RunRecordDialog(HWND hwndOwner, ULONG idDialog, PSESSIONDATA pSD)
{
    ULONG ulResult;

    switch (idDialog) {
    case IDD_MENUINSTALLATION:
        ulResult = WinDlgBox(HWND_DESKTOP, hwndOwner, SubmenuDialogProcedure, NULLHANDLE, idDialog, pSD);
        break;
    case IDD_CONTROLADDITION:
        ulResult = WinDlgBox(HWND_DESKTOP, hwndOwner, ControlDialogProcedure, NULLHANDLE, idDialog, pSD);
        break;
    default:
        /* The notebook reports its own failure. */
        if (pfnProgramDialog)
            return pfnProgramDialog(hwndOwner, pSD);
        ulResult = DID_ERROR;
        break;
    }
    if (ulResult == DID_ERROR)
        ReportNoDialog(hwndOwner);
    return ulResult;
}

/* The node's hotkey entries of KeyData point to it, and to nothing else
 * that was removed. */
static VOID UnbindHotkeys(PMENUDATA pMD)
{
    PKEYDATA pKD = HookParameters.pKeyData;
    int i;

    if (!pKD)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++)
        if (pKD[i].pMenuData == pMD) {
            pKD[i].ulBound = 0;
            pKD[i].pMenuData = NULL;
        }
}

static VOID BindHotkeys(PMENUDATA pMD)
{
    PKEYDATA pKD = HookParameters.pKeyData;
    int i;

    UnbindHotkeys(pMD);
    if (!pKD || pMD->Item != ENTRY_PROGRAM || !pMD->KeyData)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++)
        if (pKD[i].usFlags == pMD->KeyControl && pKD[i].usCharacter == pMD->KeyData) {
            pKD[i].ulBound = 1;
            pKD[i].pMenuData = pMD;
        }
}

/* The record back into the node; the settings texts the record got in
 * exchange for the ones the node did not keep are released. */
static VOID StoreRecord(PMENUDATA pMD, PSESSIONDATA pSD)
{
    MenuTreeLock();
    SessionDataToMenuData(pMD, pSD);
    MenuTreeUnlock();
    if (pSD->PgmDosSettings != pMD->PgmDosSettings)
        free(pSD->PgmDosSettings);
    if (pSD->PgmEnvironment != pMD->PgmEnvironment)
        free(pSD->PgmEnvironment);
    pSD->PgmDosSettings = pSD->PgmEnvironment = NULL;
}

/* Kind and id of a new entry that its dialog accepted. */
static BOOL SetEntryKind(PMENUDATA pMD, USHORT usButton)
{
    ULONG id;

    switch (usButton) {
    case IDPB_ADDSUBMENU:
        pMD->Submenu = AllocateMenuData();
        if (!pMD->Submenu)
            return FALSE;
        pMD->Submenu->Back = pMD;
        pMD->Item = ENTRY_SUBMENU;
        break;
    case IDPB_ADDPROGRAM:
        pMD->Item = ENTRY_PROGRAM;
        break;
    default:
        pMD->Item = ENTRY_CONTROL;
        id = ControlEntryId(pMD->PgmTitle);
        if (id)
            pMD->id = id;
        else
            AssignMenuDataId(pMD);
        if (id == ID_CONFIGMENU)
            HookParameters.ulStatusFlag &= ~DS_NOCONFIGMENU;
        break;
    }
    return TRUE;
}

/* An empty level's placeholder takes over everything of the new entry but
 * its place in the tree; the new node goes with the placeholder's texts. */
static VOID FillPlaceholder(PMENUDATA pEmpty, PMENUDATA pNew)
{
    MENUDATA md;

    MenuTreeLock();
    md = *pEmpty;
    *pEmpty = *pNew;
    pEmpty->Back = md.Back;
    pEmpty->Next = md.Next;
    pEmpty->hwndItem = md.hwndItem;
    if (pEmpty->Submenu)
        pEmpty->Submenu->Back = pEmpty;
    *pNew = md;
    pNew->Back = pNew->Next = pNew->Submenu = NULL;
    MenuTreeUnlock();
    FreeMenuData(pNew);
}

static VOID AddEntry(HWND hwndDlg, USHORT usButton)
{
    PMENUDATA pRef, pNew;
    SESSIONDATA sd;
    ULONG ulResult, idDialog;
    BOOL fBreak;

    pRef = SelectedNode(hwndDlg, &lSetupIndex);
    if (!pRef) {
        pRef = HookParameters.pMenuCurrent;
        while (pRef && pRef->Next && pRef->Next->Item != ENTRY_EMPTY)
            pRef = pRef->Next;
    }
    pNew = pRef ? AllocateMenuData() : NULL;
    if (!pNew)
        return;
    if (usButton != IDPB_ADDCONTROL) {
        free(pNew->PgmTitle);
        pNew->PgmTitle = strdup(SETUP_NEWTITLE);
        AssignMenuDataId(pNew);
    }
    MenuDataToSessionData(pNew, &sd);
    idDialog = usButton == IDPB_ADDSUBMENU   ? IDD_MENUINSTALLATION
               : usButton == IDPB_ADDPROGRAM ? IDD_PROGRAMINSTALLATION
                                             : IDD_CONTROLADDITION;
    /* The submenu title dialog belongs to the desktop, the others to us. */
    ulResult = RunRecordDialog(usButton == IDPB_ADDSUBMENU ? HWND_DESKTOP : hwndDlg, idDialog, &sd);

    /* A break follows an ordinary entry that is not the first of its level. */
    fBreak = strcmp((PCSZ)sd.PgmTitle, CTRL_BREAKSEPARATOR) == 0;
    if (fBreak && (pRef->Item == ENTRY_EMPTY || IsFirstOfLevel(pRef) || IsBreakSeparator(pRef)))
        ulResult = DID_CANCEL;

    if (ulResult != DID_OK) {
        UnbindHotkeys(pNew);
        FreeMenuData(pNew);
    } else {
        StoreRecord(pNew, &sd);
        if (!SetEntryKind(pNew, usButton)) {
            UnbindHotkeys(pNew);
            FreeMenuData(pNew);
        } else if (pRef->Item != ENTRY_EMPTY) {
            LinkMenuDataAfter(pNew, pRef);
            BindHotkeys(pNew);
            InsertPopupMenuItem(pNew);
        } else {
            FillPlaceholder(pRef, pNew);
            BindHotkeys(pRef);
            InsertPopupMenuItem(pRef);
        }
    }
    RefillList(hwndDlg);
    DisablePopupMenuItems(FALSE);
}

static VOID ChangeEntry(HWND hwndDlg)
{
    PMENUDATA pMD = SelectedNode(hwndDlg, &lSetupIndex);
    SESSIONDATA sd;
    ULONG ulResult;

    if (!pMD || (pMD->Item != ENTRY_PROGRAM && pMD->Item != ENTRY_SUBMENU))
        return;
    MenuDataToSessionData(pMD, &sd);
    ulResult = RunRecordDialog(hwndDlg, pMD->Item == ENTRY_PROGRAM ? IDD_PROGRAMINSTALLATION
                                                                    : IDD_MENUINSTALLATION, &sd);
    if (ulResult != DID_OK) {
        /* The notebook lets the entry's key go while it shows the free
         * ones; unchanged, the entry has it again. */
        BindHotkeys(pMD);
        return;
    }
    StoreRecord(pMD, &sd);
    BindHotkeys(pMD);
    SetPopupMenu(MM_SETITEMTEXT, pMD, MPFROMLONG(pMD->id));
    RefillList(hwndDlg);
}

static VOID RemoveEntry(HWND hwndDlg)
{
    PMENUDATA pMD = SelectedNode(hwndDlg, &lSetupIndex);
    PMENUDATA pBack, pNext, pChild = NULL;

    if (!pMD)
        return;
    /* A break keeps the entry before it; a submenu goes only when empty. */
    if (pMD->Next && IsBreakSeparator(pMD->Next))
        return;
    if (pMD->Item == ENTRY_SUBMENU && pMD->Submenu && pMD->Submenu->Item != ENTRY_EMPTY)
        return;
    SetPopupMenu(MM_DELETEITEM, pMD, MPFROMP(pMD));

    MenuTreeLock();
    UnbindHotkeys(pMD);
    if (pMD->Item == ENTRY_SUBMENU) {
        pChild = pMD->Submenu;
        pMD->Submenu = NULL;
    }
    pBack = pMD->Back;
    pNext = pMD->Next;
    if (IsFirstOfLevel(pMD) && !pNext) {
        /* The only entry: it stays as the level's placeholder, and keeps
         * no id, so its control can be added again. */
        free(pMD->PgmTitle);
        pMD->PgmTitle = strdup("");
        free(pMD->WindowTitle);
        pMD->WindowTitle = strdup("");
        free(pMD->PgmName);
        pMD->PgmName = strdup("");
        free(pMD->PgmDirectory);
        pMD->PgmDirectory = strdup("");
        free(pMD->PgmInputs);
        pMD->PgmInputs = strdup("");
        free(pMD->PgmDosSettings);
        pMD->PgmDosSettings = strdup("");
        free(pMD->PgmEnvironment);
        pMD->PgmEnvironment = strdup("");
        pMD->Item = ENTRY_EMPTY;
        pMD->id = 0;
        pMD->KeyData = 0;
        pMD->Next = NULL;
        pMD = NULL;
    } else if (IsFirstOfLevel(pMD)) {
        pNext->Back = pBack;
        if (pBack)
            pBack->Submenu = pNext;
        else
            HookParameters.pMenuRoot = pNext;
        HookParameters.pMenuCurrent = pNext;
    } else {
        pBack->Next = pNext;
        if (pNext)
            pNext->Back = pBack;
    }
    MenuTreeUnlock();
    if (pChild)
        FreeMenuData(pChild);
    if (pMD) {
        pMD->Back = pMD->Next = NULL;
        FreeMenuData(pMD);
    }
    RefillList(hwndDlg);
}

static VOID SetupListBox(HWND hwndDlg, PMENUDATA pFirst)
{
    HWND hwndList = WinWindowFromID(hwndDlg, IDLB_SETUP);
    CHAR szLine[SETUP_LINELEN];
    PMENUDATA pMD;

    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
    MenuTreeLock();
    for (pMD = pFirst; pMD; pMD = pMD->Next)
        if (SetupListLine(pMD, szLine, sizeof(szLine)))
            WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(szLine));
    MenuTreeUnlock();
    WinSendMsg(hwndList, LM_SETTOPINDEX,
               MPFROMSHORT(lSetupIndex <= SETUP_TOPLINES ? lSetupIndex : lSetupIndex - SETUP_TOPLINES),
               MPVOID);
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(lSetupIndex), MPFROMSHORT(TRUE));
}

static VOID LevelUp(HWND hwndDlg)
{
    PMENUDATA pMD = HookParameters.pMenuCurrent;

    if (!pMD || !pMD->Back)
        return;
    pMD = pMD->Back;
    while (!IsFirstOfLevel(pMD))
        pMD = pMD->Back;
    HookParameters.pMenuCurrent = pMD;
    lSetupIndex = 0;
    RefillList(hwndDlg);
}

static VOID LevelDown(HWND hwndDlg)
{
    PMENUDATA pMD = SelectedNode(hwndDlg, NULL);

    if (!pMD || pMD->Item != ENTRY_SUBMENU || !pMD->Submenu)
        return;
    HookParameters.pMenuCurrent = pMD->Submenu;
    lSetupIndex = 0;
    RefillList(hwndDlg);
}

MRESULT EXPENTRY MenuSetupDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        /* Dropped objects are taken by the list's drop handler. */
        if (pfnSetupDropProcedure)
            pfnSetupListBoxProcedure = WinSubclassWindow(WinWindowFromID(hwndDlg, IDLB_SETUP),
                                                         pfnSetupDropProcedure);
        if (!HookParameters.pMenuCurrent)
            HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
        lSetupIndex = 0;
        RefillList(hwndDlg);
        return (MRESULT)FALSE;

    case WM_SETUPLISTBOX:
        SetupListBox(hwndDlg, (PMENUDATA)PVOIDFROMMP(mp1));
        return (MRESULT)0;

    case WM_SAVECONFIGURATION:
        SaveConfiguration(hwndDlg);
        return (MRESULT)0;

    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDLB_SETUP && SHORT2FROMMP(mp1) == LN_ENTER) {
            PMENUDATA pMD = SelectedNode(hwndDlg, &lSetupIndex);

            if (pMD && pMD->Item == ENTRY_SUBMENU)
                WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(IDPB_LEVELDOWN), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            else if (pMD && pMD->Item == ENTRY_PROGRAM)
                WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(IDPB_CHANGEENTRY), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return (MRESULT)0;

    case WM_HELP:
        DisplayHelp(HELP_MENUSETUP);
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WinSendMsg(hwndDlg, WM_SAVECONFIGURATION, MPVOID, MPVOID);
            WinDismissDlg(hwndDlg, DID_OK);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        case IDPB_LEVELUP:
            LevelUp(hwndDlg);
            break;
        case IDPB_LEVELDOWN:
            LevelDown(hwndDlg);
            break;
        case IDPB_ADDSUBMENU:
        case IDPB_ADDPROGRAM:
        case IDPB_ADDCONTROL:
            AddEntry(hwndDlg, SHORT1FROMMP(mp1));
            break;
        case IDPB_CHANGEENTRY:
            ChangeEntry(hwndDlg);
            break;
        case IDPB_REMOVEENTRY:
            RemoveEntry(hwndDlg);
            break;
        case IDPB_RESORT:
            if (WinDlgBox(HWND_DESKTOP, hwndDlg, ResortDialogProcedure, NULLHANDLE, IDD_RESORT, NULL) ==
                DID_ERROR)
                ReportNoDialog(hwndDlg);
            RefillList(hwndDlg);
            break;
        default:
            break;
        }
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}
