#include "machines/real/termdisplay/Probe.h"

#include <chafa.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "machines/real/terminal/Reader.h"
#include "machines/real/terminal/Terminal.h"

namespace platform::termdisplay {
namespace {

constexpr std::int64_t AnswerWaitUs = 100000;

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

winsize DriverSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
  return size;
}

// The character set of the locale the environment names for LC_CTYPE, as
// setlocale(LC_CTYPE, "") would make it, without changing the program's own (C) locale.
// A locale that is not installed is the C locale, in ASCII.
bool LocaleIsUtf8() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset == "UTF-8";
  freelocale(locale);
  return utf8;
}

// GLib (under libchafa) reports through its log; nothing of it may reach the terminal.
void Silence(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

bool TerminalUsable() {
  if (!terminal::OutputIsTerminal()) return false;
  const std::string_view term = Variable("TERM");
  return !term.empty() && term != "dumb";
}

Environment ReadEnvironment() {
  g_log_set_default_handler(Silence, nullptr);
  Environment environment;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (info) {
    environment.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    environment.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    environment.trueColor = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
    environment.color256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
    chafa_term_info_unref(info);
  }
  const std::string_view colorTerm = Variable("COLORTERM");
  if (colorTerm == "truecolor" || colorTerm == "24bit") environment.trueColor = true;
  environment.kittyItself = Variable("TERM") == "xterm-kitty" || !Variable("KITTY_WINDOW_ID").empty();
  environment.multiplexer = !Variable("TMUX").empty() || !Variable("STY").empty() || MultiplexerTerm(Variable("TERM"));
  environment.linuxConsole = Variable("TERM") == "linux";
  environment.xterm = !Variable("XTERM_VERSION").empty();
  environment.utf8 = LocaleIsUtf8();
  return environment;
}

Answers Ask(bool askGraphics, bool askSizes) {
  if (!terminal::InputIsTerminal()) return {};
  std::string query = askGraphics ? "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" : "";
  if (askSizes) query += "\x1b[16t\x1b[14t";
  query += "\x1b[c";
  if (!terminal::Write(query)) return {};
  return ReadAnswers(terminal::AwaitReplies(IsDeviceAttributes, AnswerWaitUs));
}

bool DriverKnowsPixels() {
  const winsize size = DriverSize();
  return size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0;
}

TerminalSize ReadSize(const Answers& answers) {
  const winsize driver = DriverSize();
  TerminalSize size;
  size.columns = driver.ws_col > 0 ? driver.ws_col : 80;
  size.rows = driver.ws_row > 0 ? driver.ws_row : 24;
  if (driver.ws_xpixel > 0 && driver.ws_ypixel > 0 && driver.ws_col > 0 && driver.ws_row > 0) {
    size.cellWidth = driver.ws_xpixel / driver.ws_col;
    size.cellHeight = driver.ws_ypixel / driver.ws_row;
  } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
    size.cellWidth = answers.cellWidth;
    size.cellHeight = answers.cellHeight;
  } else if (answers.windowWidth > 0 && answers.windowHeight > 0) {
    size.cellWidth = answers.windowWidth / size.columns;
    size.cellHeight = answers.windowHeight / size.rows;
  }
  return size;
}

}  // namespace platform::termdisplay
