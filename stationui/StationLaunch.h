#pragma once

// qz20-station from its command line to the end: reads the options, prepares
// the station (nothing is sent to any slot before every check has passed),
// shows the window and returns the exit status.
int RunStationWindow(int argc, char** argv);
