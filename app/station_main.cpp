/*
 * Starts the station window through RunStationWindow and exits with its result.
 */
#include "stationui/StationLaunch.h"

int main(int argc, char* argv[]) { return RunStationWindow(argc, argv); }
