// The page's program entry: the browser's machine, then the phases.

#include "Program.h"
#include "platform/Machine.h"
#include "platform/web/WebMachine.h"

int main() {
  platform::InstallMachine(platform::web::StartWebMachine());
  RunProgram();
}
