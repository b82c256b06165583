#include "machines/real/termdisplay/Detect.h"

#include <algorithm>

#include "machines/real/terminal/KeyDecoder.h"

namespace platform::termdisplay {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool MultiplexerTerm(std::string_view term) { return StartsWith(term, "screen") || StartsWith(term, "tmux"); }

bool MayAskGraphics(const Environment& environment) {
  return !environment.multiplexer && !environment.linuxConsole;
}

bool IsDeviceAttributes(std::string_view reply) {
  return StartsWith(reply, "\x1b[?") && EndsWith(reply, "c");
}

Answers ReadAnswers(const std::vector<std::string>& replies) {
  Answers answers;
  for (const std::string& reply : replies) {
    const std::string_view text(reply);
    if (IsDeviceAttributes(text)) {
      answers.deviceAttributes = true;
      const std::vector<int> attributes = terminal::Parameters(text.substr(3, text.size() - 4));
      // The first number is the terminal's class, the rest its features.
      for (std::size_t i = 1; i < attributes.size(); ++i) {
        if (attributes[i] == 4) answers.sixel = true;
      }
    } else if (StartsWith(text, "\x1b_G")) {
      // "ESC _G i=31;OK ESC \": our query's id, and OK or an error.
      const std::size_t semicolon = text.find(';');
      if (semicolon == std::string_view::npos) continue;
      const std::string_view keys = text.substr(3, semicolon - 3);
      const std::string_view message = text.substr(semicolon + 1);
      bool ours = false;
      for (std::size_t start = 0; start <= keys.size();) {
        const std::size_t comma = std::min(keys.find(',', start), keys.size());
        if (keys.substr(start, comma - start) == "i=31") ours = true;
        start = comma + 1;
      }
      if (ours && StartsWith(message, "OK")) answers.kitty = true;
    } else if (StartsWith(text, "\x1b[") && EndsWith(text, "t")) {
      const std::vector<int> values = terminal::Parameters(text.substr(2, text.size() - 3));
      if (values.size() != 3 || values[1] <= 0 || values[2] <= 0) continue;
      if (values[0] == 6) {
        answers.cellHeight = values[1];
        answers.cellWidth = values[2];
      } else if (values[0] == 4) {
        answers.windowHeight = values[1];
        answers.windowWidth = values[2];
      }
    }
  }
  return answers;
}

// Without answers, inside a multiplexer the names are the outer terminal's.
bool TakesKitty(const Environment& environment, const Answers& answers) {
  return answers.kitty ||
         (!answers.deviceAttributes && !environment.multiplexer && (environment.kitty || environment.kittyItself));
}

bool TakesSixels(const Environment& environment, const Answers& answers) {
  return answers.deviceAttributes ? answers.sixel : !environment.multiplexer && environment.sixel;
}

Choice Configure(const Environment& environment) {
  Choice choice;
  choice.colors = environment.trueColor  ? Colors::True
                  : environment.color256 ? Colors::Indexed256
                                         : Colors::Indexed16;
  choice.frameEdits = environment.kittyItself;
  // The console's font has no room for the sextants; xterm draws with fonts, and its
  // usual ones lack them. Other terminals of today draw them themselves.
  choice.blocks = !environment.utf8                                ? Blocks::None
                  : environment.linuxConsole || environment.xterm ? Blocks::Quarters
                                                                  : Blocks::Sextants;
  return choice;
}

}  // namespace platform::termdisplay
