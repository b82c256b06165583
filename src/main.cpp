#include "Program.h"
#include "platform/CommandLine.h"
#include "platform/Machine.h"
#include "platform/RealMachine.h"

int main(int argc, char** argv) {
  platform::AnswerCommandLine(argc, argv);
  platform::InstallMachine(platform::StartRealMachine());
  RunProgram();
}
