#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <vector>

// The JSON events of a station run with --json, read as they come.

// The next event named `event` on the station's output; every event read on
// the way is added to `seen`. Bounded: a fault fails the test instead of
// hanging it.
QJsonObject NextJsonEvent(QProcess& station, const QString& event, std::vector<QJsonObject>& seen,
                          int boundMs);

// Ends the station's standard input and waits, bounded, for the run to end by
// itself; its last events go to `seen`. Its exit status, -1 when it crashed.
int EndStationInput(QProcess& station, std::vector<QJsonObject>& seen, int boundMs);
