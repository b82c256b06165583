#include "devices/Display.h"

namespace platform {

std::unique_ptr<Display> OpenDisplay(std::span<const DisplayDriver> drivers, std::string_view wanted) {
  const DisplayDriver* named = nullptr;
  for (const DisplayDriver& driver : drivers) {
    if (!wanted.empty() && wanted == driver.name) named = &driver;
  }
  if (named) {
    if (std::unique_ptr<Display> display = named->open(true)) return display;
  }
  for (const DisplayDriver& driver : drivers) {
    if (&driver == named) continue;
    if (std::unique_ptr<Display> display = driver.open(false)) return display;
  }
  return nullptr;
}

}  // namespace platform
