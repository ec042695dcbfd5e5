/*
 * Drives a GuardedListener through bind, listening on its own thread, a request to stop, and a
 * wait with a deadline. When listen_after_bind returns, the listening thread sets `done` under the
 * mutex and signals `stopped`, which AskToStop and WaitStopped both read.
 */
#include "live/guarded_listener.h"

namespace tlmaper {

bool BindListener(GuardedListener& listener, const std::string& address, int port) {
  if (!listener.http.bind_to_port(address, port)) return false;
  listener.http.WidenBacklog();
  return true;
}

void StartListening(GuardedListener& listener) {
  listener.thread = std::thread([&listener] {
    listener.http.listen_after_bind();
    std::lock_guard lock(listener.mutex);
    listener.done = true;
    listener.stopped.notify_all();
  });
}

void AskToStop(GuardedListener& listener) {
  if (!listener.thread.joinable()) return;
  // The thread may not have started listening yet; stop() only acts once it has.
  for (;;) {
    {
      std::lock_guard lock(listener.mutex);
      if (listener.done) break;
    }
    // Checking `done` as well ends the wait when the thread finishes without ever running.
    if (listener.http.is_running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  listener.http.stop();
  listener.http.CutAllClients();
}

bool WaitStopped(GuardedListener& listener, std::chrono::steady_clock::time_point deadline) {
  if (!listener.thread.joinable()) return true;
  std::unique_lock lock(listener.mutex);
  // On a timeout the thread is left joinable, so a later call can wait again.
  if (!listener.stopped.wait_until(lock, deadline, [&] { return listener.done; })) return false;
  lock.unlock();
  listener.thread.join();
  return true;
}

}  // namespace tlmaper
