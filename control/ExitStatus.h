#pragma once

#include "control/DownloadOutcome.h"

// Exit statuses of the programs: those of qz20-cli, which the station window
// and the operator's window give for the same endings.
inline constexpr int kExitOk = 0;
inline constexpr int kExitOutput = 1;  // the capture's output cannot be written
inline constexpr int kExitFile = 2;    // the file cannot be loaded, or the log cannot be read
inline constexpr int kExitNoProgrammer = 3;
inline constexpr int kExitWriteFailed = 4;
inline constexpr int kExitRefused = 5;
inline constexpr int kExitLog = 6;       // the log of the boards cannot be written
inline constexpr int kExitDatabase = 7;  // the central record cannot be reached, or refused
inline constexpr int kExitUsage = 64;    // as EX_USAGE of sysexits.h
// A command stopped by a signal exits with 128 + its number, as a shell reports
// a program the signal killed: 130 for Ctrl-C (SIGINT), 143 for SIGTERM.
inline constexpr int kExitSignalBase = 128;

// The status a download's outcome ends a program with. An interrupted
// download was not sent (4); a front end that knows the signal gives its
// status instead.
int ExitStatusOf(DownloadResult result);
