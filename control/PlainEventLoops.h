#pragma once

// A station's slot threads wait and wake on their own event loops dozens of
// times a second each, and Qt's plain event loop for Unix costs them less
// than its GLib one, which only a window's own thread needs (for the
// desktop's native dialogs). Every thread started after this call gets the
// plain loop; a thread started before keeps its own, so a window calls it
// after its application is made. Call it while no other thread of the
// program reads the environment.
void PlainEventLoopsForNewThreads();
