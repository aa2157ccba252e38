/* desktopdlg.h - the desktop configuration notebook (dialog 600) and its
 * three pages (620, 650, 680): ids of the dialogs and their controls. */
#ifndef DESKTOPDLG_H
#define DESKTOPDLG_H

#include "zeq.h"

#define IDD_DESKTOPCONFIG       600
#define IDNB_DESKTOP            601
#define IDPB_DCHELP             602

#define IDD_DCVIRTUAL           620
#define IDCB_VIRTUALDESKTOP     622
#define IDCB_MOVEWPS            623
#define IDCB_EXPANDWPS          624
#define IDCB_CLICKTOMOVE        625
#define IDCB_OVERVIEW           626
#define IDSB_HORIZONTALCOUNT    627
#define IDSB_VERTICALCOUNT      628
#define IDEF_SCROLLPERCENTAGE   629
#define IDSC_SCROLLPERCENTAGE   630
#define IDRB_SINGLECLICK        632
#define IDRB_DOUBLECLICK        633
#define IDCB_PRESELECTION       634
#define IDCB_SLIDINGFOCUS       636
#define IDCB_PRESERVEZORDER     637
#define IDCB_HIDETITLEBAR       639
#define IDCB_HIDESMARTICONS     640

#define IDD_DCPHYSICAL          650
#define IDCB_BUTTON2ZORDER      652
#define IDCB_KEEPONTOP          653
#define IDCB_SPOOLER            654
#define IDEF_DESKTOPNAME        655
#define IDEF_WINDOWLISTNAME     656
#define IDCB_BACKGROUND         658
#define IDEF_BACKGROUNDBITMAP   659
#define IDPB_FINDBITMAP         660
#define IDRB_BITMAPNORMAL       661
#define IDRB_BITMAPSCALED       662
#define IDRB_BITMAPTILED        663
#define IDSB_TILECOUNT          664

#define IDD_DCGENERAL           680
#define IDCB_NORMALSHUTDOWN     682
#define IDCB_IGNOREAUTOSTART    683
#define IDCB_NOHOTKEYS          684

#define DC_TEXTLIMIT            60

MRESULT EXPENTRY DesktopDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DesktopPageProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

/* The limits and steps of the virtual desktop from the screen size, the
 * desktop counts and the scroll percentage; the position is not touched. */
void ComputeDesktopLimits(void);

#endif /* DESKTOPDLG_H */
