// The page's program entry: the browser's machine, then the phases.

#include "machines/web/WebMachine.h"
#include "program/Program.h"
#include "runtime/CurrentMachine.h"

int main() {
  platform::InstallMachine(platform::web::StartWebMachine());
  RunProgram();
}
