.* dialogs.ipf - help of the popup menu's commands and of the dialogs and
.* notebook pages that the overview frame's help table names.
:h1 res=301.Config Menu
Opens the menu setup, where you add, change, remove and reorder the
entries of the popup menu and its submenus. Your changes are written to
the configuration file when you save them there.
:h1 res=303.Exit
Ends Zeq after asking you. While Zeq runs as the shell process this
command is disabled; use Ctrl+Alt+F3 (or Ctrl+Alt+Shift+F3) instead.
:h1 res=304.ShutDown
Flushes the file systems so that the computer can be switched off. Zeq
asks first unless the desktop settings choose the system's own shutdown.
:h1 res=305.Config Desktop
Opens the desktop settings: the virtual desktop and its overview, the
click that pops up the menu, sliding focus, hotkeys and the names of the
desktop and the window list.
:h1 res=307.Spooler
Shows the spooler control window with the print queues and their jobs,
where you hold, release or delete them.
:h1 res=308.Debug
Steps the debug level (0 to 3, then 0 again), as Alt+SysRq does. From 1
on Zeq beeps and lists its hotkeys; at 3 it writes a trace line for every
message it handles to the debug output.
:h1 res=309.Exit Now
Ends Zeq after asking you, also while it runs as the shell process.
:h1 res=400.Program Installation
The notebook edits one program entry of the menu: what to start, how, in
which window, with which hotkey, priority and environment. Select OK to
keep your changes or Cancel to leave the entry as it was.
:h1 res=402.Application Settings
The title of the entry in the menu, the program or object to start, its
parameters and working directory, and the title of its window, by which
Zeq finds the window again for hotkeys and placement.
:h1 res=420.Session Settings
The kind of session the program runs in (text window, full screen,
graphical, DOS or Windows), and whether it starts in the foreground or the
background. DOS sessions have their own settings.
:h1 res=460.Style Settings
How the program's window appears: normal, minimized, maximized or
invisible, and, with Enable, at the position and size you give here.
:h1 res=480.Hotkey Settings
The hotkey (Ctrl or Alt with a letter or a digit) that switches to the
program, or starts it when it is not running. Only free keys are offered.
:h1 res=500.Priority Settings
The priority class and level the program starts with.
:h1 res=510.Environment Settings
Environment variables the program gets in addition to Zeq's own, one
NAME=value a line, and the program's autostart mark.
:h1 res=620.Virtual Desktop Settings
The virtual desktop (how many screens across and up, the scroll step, the
edges), the overview window, the click that pops up the menu, preselection,
sliding focus with or without keeping the windows' order, and the overview's
title bar and smarticons.
:h1 res=650.Physical Desktop Settings
The names by which Zeq recognises the desktop and the window list among the
windows, and the desktop's background bitmap.
:h1 res=800.Submenu Title
The title of a submenu as it appears in the popup menu. A tilde marks the
letter that selects it from the keyboard.
:h1 res=850.Control Entry
Chooses the kind of a new control entry of the menu: one of Zeq's own
commands, or a separator line.
