#include "control/PlainEventLoops.h"

#include <QByteArray>
#include <QtGlobal>

void PlainEventLoopsForNewThreads() {
  // Qt reads it as each thread makes its event loop.
  qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}
