// The threads the board's program runs besides the page's: its main and the scroll threads.
Module['qvThreads'] = function() { return PThread.runningWorkers.length; };
