// SIGINT and SIGTERM as a request to stop: while a StopOnSignal lives, the signals set a flag
// that a long command reads between rows, instead of ending the process in the middle of one.
#pragma once

namespace pelorix::cli {

class StopOnSignal {
 public:
  StopOnSignal();   // installs the handlers (without SA_RESTART: a blocked read returns)
  ~StopOnSignal();  // puts the previous ones back
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;
  // The signal received, 0 while none.
  static int received();
};

// "SIGINT", "SIGTERM" or "signal N".
const char* signalName(int signal, char (&buffer)[24]);

}  // namespace pelorix::cli
