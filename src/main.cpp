#include "machines/real/CommandLine.h"
#include "machines/real/RealMachine.h"
#include "program/Program.h"
#include "runtime/CurrentMachine.h"

int main(int argc, char** argv) {
  const platform::settings::Settings settings = platform::ReadSettings(argc, argv);
  platform::InstallMachine(platform::StartRealMachine(settings));
  RunProgram();
}
