// The command `view`: compiles the sources once, then serves them
// (view_server.cpp) on one thread and compiles them again on another
// whenever they change, until Ctrl-C.
//
// Every thread that waits, waits on one waker (platform/net.h) that Ctrl-C
// wakes: the server in its poll, the watcher between its looks and this
// thread, so a stop takes no longer than a compile under way.
#include "tool/view/view.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tool/view/view_server.h"
#include "tool/view/view_state.h"

namespace {

// How often the sources are looked at: a change shows within a second.
constexpr int watch_ms = 200;
// How often this thread looks whether the server has listened (to print
// its address) or ended by itself; Ctrl-C wakes it at once.
constexpr int server_look_ms = 20;

// Set by Ctrl-C, which also wakes the waker. A signal handler can do no
// more than set a flag of this type and write a byte, so these are the
// variables outside any context; run_view turns them into the stop.
volatile std::sig_atomic_t interrupted = 0;
net_waker stop_waker;
extern "C" void on_interrupt(int) {
  interrupted = 1;
  net_wake(stop_waker);
}

// Waits up to `ms` for the waker; whether it has been woken. Without one
// (the OS gave none) it only waits.
bool woken(const net_waker& w, int ms) {
  if (w.socket == net_no_socket) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
  std::vector<net_poll_item> items{{w.socket, true, false, false, false}};
  return net_poll(items, ms) && items[0].readable;
}

// Compiles again whenever a source has changed, until the stop.
void watch_sources(view_state& state, const view_server_control& control) {
  while (!woken(stop_waker, watch_ms) && !control.stop)
    (void)refresh_view_if_changed(state);
}

// Stops the server and the watcher, waking them.
void stop_all(view_server_control& control) {
  control.stop = true;
  net_wake(stop_waker);
}

// The host as an address names it: an IPv6 literal in brackets.
std::string url_host(const std::string& host) {
  return host.find(':') != std::string::npos && host.front() != '['
             ? "[" + host + "]"
             : host;
}

}  // namespace

int run_view(const view_options& o, std::ostream& out, std::ostream& err) {
  view_state state;
  state.dir = o.dir;
  state.scenario = o.scenario;
  state.train = o.train;
  refresh_view(state);
  view_server_control control;
  int status = 0;
  interrupted = 0;
  (void)net_open_waker(stop_waker);
  control.wake = stop_waker.socket;
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  std::thread server([&] {
    status = serve_view(state, o.host, o.port, control, err);
    stop_all(control);
  });
  std::thread watcher([&] { watch_sources(state, control); });
  bool announced = false;
  while (!control.stop && interrupted == 0) {
    if (!announced && control.port > 0) {
      out << "serving " << o.scenario << " \u00b7 " << o.train << " at http://"
          << url_host(o.host) << ":" << control.port << "/ (Ctrl-C stops)"
          << std::endl;
      announced = true;
    }
    (void)woken(stop_waker, server_look_ms);
  }
  stop_all(control);
  server.join();
  watcher.join();
  // The handler is gone before its waker is.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  net_close_waker(stop_waker);
  return status;
}
