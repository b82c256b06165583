#include "runtime/Console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/input/LineEditor.h"
#include "core/input/NumberReader.h"
#include "devices/KeyBuffer.h"
#include "runtime/ConsoleInternal.h"
#include "runtime/CurrentMachine.h"
#include "runtime/ProgramEnd.h"

namespace platform::console {
namespace {

constexpr std::size_t MaxText = 255;
constexpr int BadNumber = 106;
constexpr int WriteFault = 101;

int pendingError = 0;

// Each goes to the machine as it happens, then into the machine's grid.
void Output(std::string_view text) {
  Machine& machine = CurrentMachine();
  if (!machine.ConsoleWrite(text, machine.Console().Cursor())) pendingError = WriteFault;
  machine.Console().Write(text);
}

void OutputLineEnd() {
  Machine& machine = CurrentMachine();
  if (!machine.ConsoleLineEnd(machine.Console().Cursor())) pendingError = WriteFault;
  machine.Console().LineEnd();
}

void MoveTo(ConsoleCursor to) {
  Machine& machine = CurrentMachine();
  machine.ConsoleMoveTo(machine.Console().Cursor(), to);
  machine.Console().MoveTo(to);
}

void MoveBack() { MoveTo(CurrentMachine().Console().Before()); }

void Erase(int characters) {
  for (int i = 0; i < characters; ++i) {
    MoveBack();
    Output(" ");
    MoveBack();
  }
}

// "SSSS:OOOO": a fixed place for each statement of the program that checks.
std::string CodeLocation(const std::source_location& site) {
  unsigned segment = 0x811C;
  for (const char* p = site.file_name(); *p != '\0'; ++p) {
    if (*p == '/') segment = 0x811C;
    else segment = ((segment * 31u) + static_cast<unsigned char>(*p)) & 0xFFFFu;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment & 0xFFFFu, site.line() & 0xFFFFu);
  return text;
}

// The pending-I/O check that follows every console statement.
void Check(const std::source_location& site) {
  if (pendingError == 0) return;
  char number[8];
  std::snprintf(number, sizeof number, "%03d", pendingError % 1000);
  Fail(std::string("Runtime error ") + number + " at " + CodeLocation(site) + ".", pendingError);
}

void CheckAfterWrite(const std::source_location& site) {
  Check(site);
  if (keys::BreakPending()) ActOnBreak();
}

// One line typed at the console, echoed as it is typed.
std::optional<std::string> TypeLine(bool& inputEnded) {
  if (inputEnded) return std::nullopt;
  input::LineEditor editor;
  while (!editor.Done()) {
    if (keys::BreakPending()) ActOnBreak();
    if (keys::Empty() && !CurrentMachine().WaitForKey()) {
      inputEnded = true;
      if (editor.Line().empty()) return std::nullopt;
      break;
    }
    if (keys::BreakPending()) ActOnBreak();
    if (keys::Empty()) continue;
    const input::LineEditor::Echo echo = editor.Feed(keys::Pop());
    Erase(echo.erase);
    if (!echo.text.empty()) Output(echo.text);
  }
  OutputLineEnd();
  return editor.Line();
}

}  // namespace

void Reset() { pendingError = 0; }

void Fail(std::string_view message, int exitCode) {
  Output(message);
  OutputLineEnd();
  Halt(exitCode);
}

void ActOnBreak() {
  keys::Clear();
  keys::ClearBreak();
  Output("^C");
  OutputLineEnd();
  Halt(255);
}

}  // namespace platform::console

using namespace platform;
using namespace platform::console;

void ClrScr() {
  CurrentMachine().ConsoleClear();
  CurrentMachine().Console().Clear();
}

void GotoXY(int Column, int Row) {
  if (!ConsoleGrid::Holds({Column, Row})) return;
  MoveTo({Column, Row});
}

void Write(std::string_view Text, CodeSite Site) {
  Output(Text.substr(0, std::min(Text.size(), MaxText)));
  CheckAfterWrite(Site);
}

void WriteLn(std::string_view Text, CodeSite Site) {
  if (!Text.empty()) Output(Text.substr(0, std::min(Text.size(), MaxText)));
  OutputLineEnd();
  CheckAfterWrite(Site);
}

std::int16_t ReadLnInteger(CodeSite Site) {
  bool inputEnded = false;
  std::optional<std::int16_t> value =
      input::ReadLnInteger([&inputEnded] { return TypeLine(inputEnded); });
  if (!value) pendingError = BadNumber;
  Check(Site);
  return *value;
}
