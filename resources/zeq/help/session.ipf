.* session.ipf - help of the startup parameters, ShutDown and About dialogs.
:h1 res=950.Startup Parameters
The program you chose asks for parameters when it starts. Its entry
holds a placeholder in square brackets, and the text between the brackets
tells you what to enter.
:p.
Application to be started names the program.
Parameter Information shows the text of the placeholder, and
Current startup parameters shows the parameters of the entry with
the placeholder as [...].
:p.
Type up to 60 characters into User added parameters and select
Accept: your text takes the place of the placeholder, followed by
one blank. Ignore (or Escape) starts the program with the
parameters as they are configured, brackets included.
:h1 res=900.ShutDown OS/2
Zeq is shutting the file systems down. When the second message appears,
all disk activity has stopped and you can switch the computer off or
reset it. The window cannot be closed.
:h1 res=302.About Zeq
Shows the name and version of Zeq and the systems it runs on.
Select Ok or press Escape to close the window.
