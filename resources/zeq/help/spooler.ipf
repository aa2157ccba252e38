.* Help panel of the spooler control window.
:h1 res=258.Zeq Spooler
The spooler window lists every print queue with its jobs, one row for each
job; a queue without jobs has a row of its own. The four columns on the
left describe the queue (its name, status, the name it was given and its
driver), the four on the right the job (document, number, status and
comment). Drag the split bar between them to give either side more room;
each side scrolls on its own.
:p.
Select rows with mouse button 1 (Ctrl and Shift add to the selection), then
press mouse button 2 over one of them for the menu: Hold job, Release job
and Delete job act on the jobs of the selected rows, Hold queue and Release
queue on their queues. Over a row that is not selected the menu acts on
that row alone; over empty space on nothing. Refresh reads the list again.
:p.
While the window is shown it follows the print scheduler: a job that is
added, held, released or finished, or a queue that is paused, shows within
a second, and the rows you selected stay selected. Drop a font on the list
to change it; the window keeps its place, size, split bar and font.
