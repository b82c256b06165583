#include "Program.h"
#include "platform/Machine.h"
#include "platform/RealMachine.h"

int main() {
  platform::InstallMachine(platform::StartRealMachine());
  RunProgram();
}
