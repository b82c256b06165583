// Writes the manual page: its text as configured, with the options section made from
// the command line's own list and the device tables' names, so that the manual names
// exactly what the program takes.
//   make_manual TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/settings/CommandLine.h"
#include "machines/real/Devices.h"

namespace {

// The line of the template that the options take the place of.
constexpr std::string_view Marker = ".\\\" The options, from the program's own list.";

// Text for roff: its backslashes and hyphens escaped (a hyphen would be a hyphen, not
// the minus of an option's name).
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string OptionsSection() {
  std::string out;
  for (const auto& option : platform::settings::Options(platform::DeviceChoices())) {
    out += ".TP\n";
    if (!option.shortName.empty()) {
      out += ".BR " + Roff(option.shortName) + " \", \" " + Roff(option.longName) + "\n";
    } else if (!option.value.empty()) {
      out += ".BI \"" + Roff(option.longName) + " \" " + option.value + "\n";
    } else {
      out += ".B " + Roff(option.longName) + "\n";
    }
    std::string text = option.text;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    out += Roff(text) + ".\n";
    if (!option.variable.empty()) out += "The variable\n.B " + Roff(option.variable) + "\nsets it too.\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_manual TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  const std::size_t at = page.find(Marker);
  if (!in || at == std::string::npos) {
    std::cerr << "make_manual: no options marker in " << argv[1] << "\n";
    return 1;
  }
  page.replace(at, Marker.size() + 1, OptionsSection());
  std::ofstream out(argv[2]);
  out << page;
  return out.flush() ? 0 : 1;
}
