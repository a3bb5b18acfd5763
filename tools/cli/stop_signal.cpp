/*
 * Turns SIGINT and SIGTERM into a flag while a StopOnSignal lives: its constructor clears the flag
 * and installs the handler, received() polls it, and the destructor restores the saved actions.
 */
#include "stop_signal.hpp"

#include <csignal>
#include <cstdio>

#include <signal.h>

namespace pelorix::cli {
namespace {

volatile std::sig_atomic_t gReceived = 0;
// Single slots for the previous actions, so only one StopOnSignal may live at a time: a nested one
// would save this handler here instead.
struct sigaction gPreviousInt, gPreviousTerm;

extern "C" void onStopSignal(int signal) { gReceived = signal; }

}  // namespace

StopOnSignal::StopOnSignal() {
  gReceived = 0;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &gPreviousInt);
  sigaction(SIGTERM, &action, &gPreviousTerm);
}

StopOnSignal::~StopOnSignal() {
  sigaction(SIGINT, &gPreviousInt, nullptr);
  sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

int StopOnSignal::received() { return gReceived; }

const char* signalName(int signal, char (&buffer)[24]) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  std::snprintf(buffer, sizeof buffer, "signal %d", signal);
  return buffer;
}

}  // namespace pelorix::cli
