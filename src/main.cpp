#include "machines/real/CommandLine.h"
#include "machines/real/RealMachine.h"
#include "program/Program.h"
#include "runtime/CurrentMachine.h"

int main(int argc, char** argv) {
  platform::AnswerCommandLine(argc, argv);
  platform::InstallMachine(platform::StartRealMachine());
  RunProgram();
}
