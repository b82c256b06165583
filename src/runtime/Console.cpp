#include "runtime/Console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Utf8.h"
#include "core/input/LineEditor.h"
#include "core/input/NumberReader.h"
#include "machine/KeyBuffer.h"
#include "runtime/ConsoleInternal.h"
#include "runtime/CurrentMachine.h"
#include "runtime/ProgramEnd.h"

namespace platform::console {
namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr std::size_t MaxText = 255;
constexpr int BadNumber = 106;
constexpr int WriteFault = 101;

ConsoleCursor cursor;  // the console's one cursor: the machines are told where it is
int pendingError = 0;

// The cursor after text written at it: the PC wraps at column 80 and scrolls at 25.
void Advance(std::string_view text) {
  for (char c : text) {
    if (utf8::IsContinuation(c)) continue;
    if (++cursor.column > Columns) {
      cursor.column = 1;
      if (cursor.row < Rows) ++cursor.row;
    }
  }
}

void Output(std::string_view text) {
  if (!CurrentMachine().ConsoleWrite(text, cursor)) pendingError = WriteFault;
  Advance(text);
}

void OutputLineEnd() {
  if (!CurrentMachine().ConsoleLineEnd(cursor)) pendingError = WriteFault;
  cursor.column = 1;
  if (cursor.row < Rows) ++cursor.row;
}

void MoveTo(ConsoleCursor to) {
  CurrentMachine().ConsoleMoveTo(cursor, to);
  cursor = to;
}

void MoveBack() {
  ConsoleCursor to = cursor;
  if (--to.column < 1) {
    to.column = Columns;
    if (to.row > 1) --to.row;
  }
  MoveTo(to);
}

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

void Reset() {
  cursor = {};
  pendingError = 0;
}

ConsoleCursor Cursor() { return cursor; }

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
  cursor = {};
}

void GotoXY(int Column, int Row) {
  if (Column < 1 || Column > Columns || Row < 1 || Row > Rows) return;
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
