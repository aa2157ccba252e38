.* The menu setup dialog and its helpers.
:h1 res=301.Menu Setup
The list shows one level of the popup menu: a submenu ends in ">>".
Double-click a submenu (or use Level Down) to open its level, and use
Level Up to return. Add Submenu, Add Program and Add Control insert a new
entry after the selected one (at the end when nothing is selected);
Change Entry edits the selected submenu or program; Remove Entry removes
the selected entry (a submenu only when it is empty, and not the entry
right before a vertical break); Resort Menu reorders the level.
:p.
Every change shows in the popup menu at once. Save writes the menu to the
configuration file and keeps the file saved before as a backup beside it
(zeq.cfg.bak); Cancel leaves the file alone, but the changes stay in the
popup menu until Zeq ends.
:h1 res=750.Resort
Select entries in Current Order and press Reorder: they move, in the order
you chose them, to New Order. A vertical break moves with the entry before
it. When every entry has moved, OK puts the level in the new order. Once an
entry has moved the level can only be completed, not cancelled.
:h1 res=800.Menu Installation
Type the title of the submenu, at most 60 characters. A tilde (~) before a
letter makes it the mnemonic.
:h1 res=850.Control Addition
Choose the kind of control entry to add. A command that the menu holds
already cannot be added twice. A Break Separator starts a new column after
the selected entry; it cannot be the first entry of a level.
