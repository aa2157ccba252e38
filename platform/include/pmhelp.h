/* pmhelp.h - the help manager.
 *
 * A help instance is an object window that shows panels of its help
 * libraries in a help window. Applications talk to it with HM_* messages
 * (os2msgs_menu.def); it reports failures with HM_ERROR to the active
 * window it was associated with.
 */
#ifndef PMHELP_H
#define PMHELP_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"

OS2_BEGIN_DECLS

/* A help subtable: USHORT words, the first the number of words per entry
 * (2: window id, panel id), then the entries, ended by a 0 window id. */
typedef USHORT HELPSUBTABLE, *PHELPSUBTABLE;

#pragma pack(push, 2)
typedef struct _HELPTABLE {
    USHORT        idAppWindow;       /* 0 ends the table */
    PHELPSUBTABLE phstHelpSubTable;  /* or 0xffff0000 | subtable resource id */
    USHORT        idExtPanel;
} HELPTABLE, *PHELPTABLE;
#pragma pack(pop)

typedef struct _HELPINIT {
    ULONG      cb;
    ULONG      ulReturnCode;
    PSZ        pszTutorialName;
    PHELPTABLE phtHelpTable;            /* or 0xffff0000 | help table resource id */
    HMODULE    hmodHelpTableModule;
    HMODULE    hmodAccelActionBarModule;
    ULONG      idAccelTable;
    ULONG      idActionBar;
    PSZ        pszHelpWindowTitle;
    ULONG      fShowPanelId;
    PSZ        pszHelpLibraryName;      /* file names separated by blanks */
} HELPINIT, *PHELPINIT;

#ifdef __cplusplus
static_assert(sizeof(HELPTABLE) == 8, "HELPTABLE");
static_assert(offsetof(HELPTABLE, phstHelpSubTable) == 2, "HELPTABLE.phstHelpSubTable");
static_assert(offsetof(HELPTABLE, idExtPanel) == 6, "HELPTABLE.idExtPanel");
static_assert(sizeof(HELPINIT) == 44, "HELPINIT");
static_assert(offsetof(HELPINIT, phtHelpTable) == 12, "HELPINIT.phtHelpTable");
static_assert(offsetof(HELPINIT, pszHelpLibraryName) == 40, "HELPINIT.pszHelpLibraryName");
#endif

#define CMIC_HIDE_PANEL_ID   0x0000
#define CMIC_SHOW_PANEL_ID   0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

/* HM_HELPSUBITEM_NOT_FOUND mp1: where help was asked for. */
#define HLPM_FRAME  (-1)
#define HLPM_WINDOW (-2)
#define HLPM_MENU   (-3)

/* HM_DISPLAY_HELP mp2: what mp1 is. */
#define HM_RESOURCEID 0
#define HM_PANELNAME  1

#define HM_MSG_BASE               0x0220
#define HM_GENERAL_HELP           HM_EXT_HELP
#define HM_REPLACE_USING_HELP     HM_REPLACE_HELP_FOR_HELP
#define HM_GENERAL_HELP_UNDEFINED HM_EXT_HELP_UNDEFINED

/* HM_INFORM / HM_ERROR codes. */
#define HMERR_NO_FRAME_WND_IN_CHAIN      0x00001001L
#define HMERR_INVALID_ASSOC_APP_WND      0x00001002L
#define HMERR_INVALID_ASSOC_HELP_INST    0x00001003L
#define HMERR_INVALID_DESTROY_HELP_INST  0x00001004L
#define HMERR_NO_HELP_INST_IN_CHAIN      0x00001005L
#define HMERR_INVALID_HELP_INSTANCE_HDL  0x00001006L
#define HMERR_INVALID_QUERY_APP_WND      0x00001007L
#define HMERR_HELP_INST_CALLED_INVALID   0x00001008L
#define HMERR_HELPTABLE_UNDEFINE         0x00001009L
#define HMERR_HELP_INSTANCE_UNDEFINE     0x0000100aL
#define HMERR_HELPITEM_NOT_FOUND         0x0000100bL
#define HMERR_INVALID_HELPSUBITEM_SIZE   0x0000100cL
#define HMERR_HELPSUBITEM_NOT_FOUND      0x0000100dL
#define HMERR_INDEX_NOT_FOUND            0x00002001L
#define HMERR_CONTENT_NOT_FOUND          0x00002002L
#define HMERR_OPEN_LIB_FILE              0x00002003L
#define HMERR_READ_LIB_FILE              0x00002004L
#define HMERR_CLOSE_LIB_FILE             0x00002005L
#define HMERR_INVALID_LIB_FILE           0x00002006L
#define HMERR_NO_MEMORY                  0x00002007L
#define HMERR_ALLOCATE_SEGMENT           0x00002008L
#define HMERR_FREE_MEMORY                0x00002009L
#define HMERR_PANEL_NOT_FOUND            0x00002010L
#define HMERR_DATABASE_NOT_OPEN          0x00002011L
#define HMERR_LOAD_DLL                   0x00002013L

/* The help instance (NULLHANDLE on failure, phinit->ulReturnCode says why). */
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinit);
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
/* Makes hwndHelpInstance the help of hwndApp (a frame) and of the windows
 * it owns; NULLHANDLE removes the association. */
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
/* The help instance of hwndApp or of the nearest owner or parent that has one. */
HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);

/* Platform extension for tests: the help window of an instance (a frame
 * showing the current panel), NULLHANDLE while none is shown. */
HWND APIENTRY WinQueryHelpWindow(HWND hwndHelpInstance);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMHELP_H */
