#include "app/ModeController.h"

int main() {
  keepStandardDescriptorsOpen();
  installSignalHandlers();
  {
    ModeController controller;
    controller.run();
  }
  return 0;
}
