// One address the live map listens on: a guarded server of its own, accepting on its own
// thread, and stopped without waiting for a client that has stalled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "live/guarded_server.h"

namespace tlmaper {

struct GuardedListener {
  GuardedListener(ClientBounds bounds, httplib::Headers refusalHeaders)
      : http(bounds, std::move(refusalHeaders)) {}
  GuardedServer http;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
};

// Binds `address`:`port` (a listener already configured), with room for connections
// that arrive together. False when the port is taken there.
bool BindListener(GuardedListener& listener, const std::string& address, int port);

// Accepts connections on a thread of its own from now on.
void StartListening(GuardedListener& listener);

// Stops accepting and cuts every connection; then waits until `deadline` for the
// listening thread to end. False when it did not (a client stalled in a response).
void AskToStop(GuardedListener& listener);
bool WaitStopped(GuardedListener& listener, std::chrono::steady_clock::time_point deadline);

}  // namespace tlmaper
