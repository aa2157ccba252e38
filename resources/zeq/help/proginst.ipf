.* The program installation notebook: one panel per page.
:h1 res=402.Application Settings
The title is the text of the menu entry; a "~" before a letter makes it
the entry's mnemonic. The executable, its working directory and its
parameters say what is started. "Find Application..." picks a program
with the file dialog; a program file dropped on this page is filled in
the same way. A program file is recognised by its header (Linux programs,
scripts, DOS and Windows programs) and command files by their extension;
anything else becomes an object entry that is opened.
:p.
The DOS settings are one NAME=value per line; "DOS Settings..." edits
them in the system's DOS settings dialog.
:h1 res=420.Session Settings
The session type decides how the program is started: as a text program in
a terminal window, as a windowed program, as a DOS or WIN-OS2 program
through its runner, or as an object. "Determined by WPS" lets the system
decide from the program's header.
:h1 res=460.Style Settings
How the program's window starts: restored, maximized or minimized,
invisible, in the background, started when Zeq starts. With "Enable" the
window is placed at the position and size given, in pixels of the
virtual desktop.
:h1 res=480.Hotkey Settings
The window name is a part of the program window's title by which Zeq
finds the window; a double click on a title of the current window list
copies it. With a hotkey (Ctrl or Alt and one of the free keys) Zeq
switches to the program, or starts it when it is not running.
:h1 res=500.Priority Settings
The priority class and delta the program is started with. DOS and WIN-OS2
programs always start with the system's priority.
:h1 res=510.Environment Settings
Variables given to the program in addition to Zeq's own environment, one
NAME=value per line.
