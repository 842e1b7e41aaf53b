#include <csignal>

#include "app/ModeController.h"

int main() {
  std::signal(SIGTERM, handleStopSignal);
  std::signal(SIGINT, handleStopSignal);
  {
    ModeController controller;
    controller.run();
  }
  return 0;
}
