/* setupdlg.h - the menu setup dialog (700) and its auxiliary dialogs: the
 * submenu title (800), the control addition (850) and the resort (750).
 *
 * All of them are run with WinDlgBox from the program's own resources:
 *   700: no data; result 1 (~Save, the file written) or 2 (~Cancel). The
 *        edits reach the tree and the popup menu at once either way.
 *   800, 850: data is a PSESSIONDATA; result 1 (~Ok, PgmTitle set) or 2.
 *   750: no data; edits the level at pMenuCurrent; result 1 or 2.
 */
#ifndef SETUPDLG_H
#define SETUPDLG_H

#include "zeq.h"

#define IDD_MENUSETUP           700
#define IDD_RESORT              750
#define IDD_MENUINSTALLATION    800
#define IDD_CONTROLADDITION     850
#define IDD_PROGRAMINSTALLATION 400

/* Dialog 700 */
#define IDGB_SETUP              701
#define IDLB_SETUP              702
#define IDPB_LEVELUP            703
#define IDPB_LEVELDOWN          704
#define IDPB_ADDSUBMENU         705
#define IDPB_ADDPROGRAM         706
#define IDPB_CHANGEENTRY        707
#define IDPB_REMOVEENTRY        708
#define IDPB_RESORT             709
#define IDPB_ADDCONTROL         710
#define IDPB_SETUPHELP          711

/* Dialog 750 */
#define IDPB_REORDER            751
#define IDGB_CURRENTORDER       755
#define IDLB_CURRENTORDER       756
#define IDGB_NEWORDER           760
#define IDLB_NEWORDER           761
#define IDPB_RESORTHELP         762

/* Dialog 800 */
#define IDGB_SUBMENU            801
#define IDEF_SUBMENUTITLE       802
#define IDST_SUBMENUTITLE       803
#define IDPB_SUBMENUHELP        804

/* Dialog 850 */
#define IDGB_CONTROLSTYLES      851
#define IDRB_CONFIGMENU         852
#define IDRB_CONFIGDESKTOP      853
#define IDRB_ABOUT              854
#define IDRB_SHUTDOWN           855
#define IDRB_HELP               856
#define IDRB_EXIT               857
#define IDRB_SPOOLER            858
#define IDRB_BREAKSEPARATOR     859
#define IDRB_SEPARATOR          860
#define IDPB_CONTROLHELP        861

/* Help panels */
#define HELP_MENUSETUP          301
#define HELP_RESORT             750
#define HELP_MENUINSTALLATION   800
#define HELP_CONTROLADDITION    850

/* The longest line the lists show, with " >>". */
#define SETUP_LINELEN           (ZEQ_TITLELEN + 4)

#ifdef __cplusplus
extern "C" {
#endif

MRESULT EXPENTRY MenuSetupDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ResortDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SubmenuDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ControlDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Runs the program installation notebook (dialog 400) on a record for Add
 * Program and Change Entry, owned by hwndOwner; returns DID_OK when the
 * record was edited, DID_CANCEL, or DID_ERROR when the notebook cannot be
 * created (it reports that itself). ProgramInstallation; tests may put a
 * stand-in here. NULL: no notebook, reported as a dialog that cannot be
 * created. */
typedef ULONG (*PFNPROGRAMDIALOG)(HWND hwndOwner, PSESSIONDATA pSessionData);
extern PFNPROGRAMDIALOG pfnProgramDialog;

/* The list box's window procedure before the drop handler subclassed it;
 * the drop handler of dropped objects passes everything else on to it. */
extern PFNWP pfnSetupListBoxProcedure;
/* The drop handler that WM_INITDLG puts on list 702 (the object
 * tree drop); NULL: none. */
extern PFNWP pfnSetupDropProcedure;

/* The id a control entry of this exact text carries; 0 for the separator,
 * the break and any other text (they take the next id). */
ULONG ControlEntryId(PCSZ pszText);
/* The list line of a node: "%s >>" for a submenu, the title otherwise;
 * FALSE for an ENTRY_EMPTY node (no line). */
BOOL  SetupListLine(PMENUDATA pMenuData, PSZ pszLine, size_t cbLine);
/* The selection index remembered between refills and openings. */
extern LONG lSetupIndex;

#ifdef __cplusplus
}
#endif

#endif /* SETUPDLG_H */
