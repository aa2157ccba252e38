.* Help panels of the extractor class library.
:h1 res=261.WPS 2 Zeq
The WPS 2 Zeq object copies Workplace Shell objects into Zeq's menu. Drop
program objects, folders, shadows or other objects on it: each is extracted
with everything a folder contains. Choose "WPS 2 Zeq" from the object's
popup menu to see what was extracted; from that window drag the objects
onto the list of Zeq's menu setup dialog, where folders become submenus and
programs become menu entries.
:p.
Desktop entries (".desktop" files) and directories of them can be dragged
onto the object or its window from a file manager as well: a directory
becomes a folder of its programs and subdirectories. Entries that a menu
cannot use (not applications, hidden from menus, or without a program that
is installed) are left out, and a message names them.
:h1 res=1000.Extractor window
The list shows the objects extracted so far, the contents of a folder
indented below it; a folder ends in ">>". The picture beside the list shows
whether anything is extracted. Start a drag anywhere in the window and drop
it on the list of Zeq's menu setup dialog to add the objects to the level
shown there; the extractor then starts empty again. ~Clear forgets what was
extracted. Closing the window keeps the objects for the next time it opens.
