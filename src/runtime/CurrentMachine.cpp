#include "runtime/CurrentMachine.h"

#include <cstdlib>

#include "devices/KeyBuffer.h"
#include "runtime/ConsoleInternal.h"
#include "runtime/GraphicsInternal.h"

namespace platform {
namespace {

std::unique_ptr<Machine> current;

}  // namespace

Machine& CurrentMachine() {
  if (!current) std::abort();  // a service called before any machine was installed
  return *current;
}

void InstallMachine(std::unique_ptr<Machine> machine) {
  graphics::Reset();
  console::Reset();
  keys::Clear();
  keys::ClearBreak();
  current = std::move(machine);
}

}  // namespace platform
