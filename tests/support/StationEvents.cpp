/*
 * Reads the newline-separated JSON events a station process prints and appends each one, in order,
 * to the caller's list. NextJsonEvent stops at the first event with the asked name.
 * EndStationInput closes stdin, waits for the end and drains the lines that are left.
 */
#include "tests/support/StationEvents.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <chrono>

QJsonObject NextJsonEvent(QProcess& station, const QString& event, std::vector<QJsonObject>& seen,
                          int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (std::chrono::steady_clock::now() < end) {
    while (station.canReadLine()) {
      // A line that is not a JSON object becomes an empty object, and it is still recorded in
      // seen.
      const QJsonObject object = QJsonDocument::fromJson(station.readLine()).object();
      seen.push_back(object);
      if (object["event"] == event) return object;
    }
    // Checked only after the buffered lines are drained, so lines printed just before the exit are
    // still read.
    if (station.state() == QProcess::NotRunning) break;
    station.waitForReadyRead(100);
  }
  ADD_FAILURE() << "no " << event.toStdString() << " event came";
  return {};
}

int EndStationInput(QProcess& station, std::vector<QJsonObject>& seen, int boundMs) {
  station.closeWriteChannel();
  if (!station.waitForFinished(boundMs)) {
    // The kill comes only after the bound has passed; the second wait reaps the child, whose
    // status is then a crash, so the result is -1.
    station.kill();
    station.waitForFinished(boundMs);
    ADD_FAILURE() << "the station did not end with its input";
  }
  while (station.canReadLine()) {
    seen.push_back(QJsonDocument::fromJson(station.readLine()).object());
  }
  return station.exitStatus() == QProcess::NormalExit ? station.exitCode() : -1;
}
