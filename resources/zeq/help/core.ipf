.* Help panels of the overview frame and the program's messages.
:h1 res=306.Zeq
Zeq is a program launcher and desktop manager. A double click of mouse
button 1 on the desktop (or a single click, by setting) pops up the menu of
programs you configured; choosing an entry starts the program.
:p.
Around the launcher Zeq keeps a virtual desktop of several screens. The
overview window shows all of them in miniature with their windows; the
smarticon bar of the overview chooses what a click of mouse button 2 on a
window's picture does: move, hide, raise, lower, close, maximize, minimize
or restore it. Moving the pointer to a screen edge scrolls the virtual
desktop; a double click in the overview jumps to that place.
:p.
Hotkeys (Ctrl or Alt with a letter or a digit) switch to a configured
program, moving the virtual desktop to it, or start it when it is not
running. Entries marked for autostart start when Zeq starts.
:p.
F3 ends Zeq; Ctrl+Alt+F3 ends it even when it runs as the shell process.
Alt+SysRq steps the debug level.
:h1 res=3007.Messages
Zeq shows a message when something it needs is missing or fails. The
message names the part of Zeq and the line where the problem was found,
and, for system errors, the error number and what the system says about it.
Messages that end with "continuing..." leave Zeq running without the
feature; messages that end with "exiting..." end Zeq.
:h1 res=3101.Zeq is already running
Only one copy of Zeq runs at a time. The copy you started ends; the running
copy goes on. Use its popup menu on the desktop.
:h1 res=3102.Hook library
Zeq needs its hook library ZEQHOOK beside the program file. It is missing,
or it is of another version than the program. Install the program and the
library from the same release into the same directory.
:h1 res=3103.Profile
Zeq keeps its settings in the profile ZEQ.INI beside the program file. It
could not be read or written. On the first start this is normal: Zeq uses
its defaults and writes the profile when it ends. Otherwise check that the
directory can be written and that the disk is not full.
:h1 res=3104.Spooler library
The spooler control window lives in the library ZEQSPOOL beside the
program file. It is missing, of another version, or the spooler could not
be reached. Zeq runs without the spooler control window.
:h1 res=3105.Working thread
Zeq could not start its working thread, which keeps the window table and
draws the overview. The system may be short of resources: close some
programs and start Zeq again.
:h1 res=3106.Configuration file
The menu lives in the configuration file beside the program file. It is
missing or holds no menu. Zeq starts with an empty menu; the next click on
the desktop opens the menu setup, where you can build the menu and save it.
:h1 res=3107.System hooks
Zeq watches the input of all programs through two system hooks. They could
not be installed or released. Zeq ends; restart the system if the problem
stays.
:p.
A hotkey that another program already holds does not reach Zeq: that
program gets the key instead. Choose another hotkey for the entry, or end
the program that holds it; Zeq takes the key as soon as it is free.
:h1 res=3108.Dialog or menu
A dialog of Zeq could not be created, or the popup menu could not be
changed. The system may be short of resources.
:h1 res=3109.Changing the directory
Zeq could not make the drive or the directory current: the working
directory of the program entry, or a drive during the drive scan. The
program is started from the directory that is current. Check the entry's
working directory in the menu setup.
:h1 res=3110.Priority
Zeq could not raise the priority for the program it starts, or could not
set its own priority back afterwards. The program starts with the priority
Zeq has.
:h1 res=3111.Starting a program
The program or object of the menu entry could not be started. The message
names the program, the directory it was started from and the module the
system blames. Check the program's path, its session type and its
parameters in the menu setup.
:h1 res=3112.Drives
Zeq could not ask a drive whether it holds removable media or a CD-ROM
during the drive scan. The drive is left as it is.
:h1 res=3113.Zeq is the shell process
Zeq runs in place of the Workplace Shell, and the shell process must not
end. Zeq ignores the request. Use Ctrl+Alt+F3 if you really want to end it.
