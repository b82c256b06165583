#include "program/prelude/Prelude.h"

#include "program/RunState.h"
#include "runtime/Console.h"
#include "runtime/Pause.h"
#include "runtime/Speaker.h"

namespace {

std::int16_t DotCounter = 0;

}  // namespace

void DialDigit(std::uint16_t Frequency) {
  Sound(Frequency);
  Delay(PauseLength(DelayUnit, 50));
  NoSound();
  Delay(PauseLength(DelayUnit, 25));
}

void DialUpPrelude() {
  ClrScr();
  WriteLn("        Enter authorization code now");
  DelayUnit = ReadLnInteger();

  GotoXY(10, 10);
  Write("Dialing NORAD Remote Radar Service");
  DialDigit(1500);
  DialDigit(1600);
  DialDigit(1400);
  DialDigit(1200);
  DialDigit(1400);
  DialDigit(1450);
  DialDigit(1660);
  DialDigit(1600);
  DialDigit(1400);
  DialDigit(1400);
  DialDigit(1450);
  Delay(PauseLength(DelayUnit, 1000));

  GotoXY(10, 10);
  Write("Waiting for connect                        ");
  GotoXY(35, 10);
  for (DotCounter = 1; DotCounter <= 10; ++DotCounter) {
    Delay(PauseLength(DelayUnit, 100));
    Write(".");
  }

  GotoXY(10, 10);
  Write("Connected at 9600 baud");
  Delay(PauseLength(DelayUnit, 1000));
  WriteLn();
  WriteLn();
}
