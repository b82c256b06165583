#include <string>

#include "program/RunState.h"
#include "program/radar/Radar.h"
#include "runtime/Clock.h"
#include "runtime/Graphics.h"

void RadarScreenSetup() {
  StartDate = GetDate();
  TrackStopped = false;
  DateText = std::to_string(StartDate.Month) + "/" + std::to_string(StartDate.Day) + "/" +
             std::to_string(StartDate.Year);

  GraphDriver = Detect;
  InitGraph(GraphDriver, GraphMode, "");
  SetGraphMode(VgaHiMode);

  EveningTicks = 1;
  MessageStep = 1;
  TrackSpeed = 1;

  SetColor(15);
  SetTextStyle(DefaultFont, HorizontalDirection, 1);
  OutTextXY(1, 1, "                   Alpha J-2952  Authorization Code @617*340");
  OutTextXY(1, 15, "                    North American Radar Defense Array");
  OutTextXY(1, 30, "               Canadian/Alaskan Air Sector Defense Screen");

  PrepareTarget();

  SetColor(12);
  Rectangle(440, 360, 550, 420);
  SetColor(9);
  OutTextXY(450, 380, "   Date:");
  OutTextXY(450, 400, DateText);
  Circle(300, 240, 180);
}
