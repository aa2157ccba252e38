.* The desktop configuration notebook and its General page.
:h1 res=600.Desktop Configuration
Three pages of desktop settings. Save puts them in force at once and writes
them into ZEQ.INI; Cancel leaves them as they were, except the scroll step,
which the scroll bar changes while you move it.
:h1 res=680.General Zeq Settings
How ShutDown stops the system, whether the programs marked for autostart
are started, and whether Zeq's hotkeys work in every program. With "No
systemwide Hotkeys" checked the keys reach the program that has the focus.
