/* globals.cpp - the program-wide variables of zeq. */
#include "zeqmain.h"

// Gives the shared variables their storage; pHookParameters points at a static block, zeroed and
// usable before main runs.
static HOOKPARAMETERS hpOwn;
PHOOKPARAMETERS pHookParameters = &hpOwn;

CHAR  szConfigFile[ZEQ_PATHBUFFER];
CHAR  szHelpFile[ZEQ_PATHBUFFER];
HMODULE hmodHook;
PFNSETPARAMETERS pfnSetParameters;
PFN   pfnInputHook;
PFN   pfnSendMsgHook;
HMODULE hmodSpooler;
PFNSPOOLERINITIALIZE pfnSpoolerInitialize;
TID   tidThread;
PFNWP pfnOldSmarticonProc;
