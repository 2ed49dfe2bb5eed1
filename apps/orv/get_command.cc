#include "get_command.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>

#include "base/terminal_text.h"
#include "platform/stop_signals.h"
#include "nimbo_headless/terminal_download.h"

namespace orv_tool {
namespace {

constexpr int kBarWidth = 30;

ui_headless::TerminalDownload ParseGet(const std::vector<std::string>& args) {
  ui_headless::TerminalDownload download;
  std::vector<std::string> words;
  // After a bare `--` each later argument is a plain word, even one that starts with `--`, so such
  // a URL or TARGET can still be given.
  bool options_end = false;
  for (const std::string& arg : args) {
    if (options_end || !arg.starts_with("--")) {
      words.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--replace") {
      download.replace = true;
    } else {
      throw UsageError("unknown option " + arg, GetUsage());
    }
  }
  if (words.empty()) throw UsageError("get needs a URL", GetUsage());
  if (words.size() > 2) {
    throw UsageError(
        "get takes a URL and a TARGET, not " + std::to_string(words.size()) + " arguments",
        GetUsage());
  }
  download.url = words[0];
  if (words.size() == 2) download.target = words[1];
  return download;
}

// "big.bin [#########                     ]  30%  3145728/10485760", of a transfer whose size
// is known.
std::string Bar(const transfers::Transfer& record) {
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path serves
  // as the name.
  std::string name = text::TerminalText(record.to.substr(record.to.find_last_of('\\') + 1));
  // A record is the engine's to write: whatever it says, the bar stays within its frame.
  int percent = static_cast<int>(std::clamp<int64_t>(record.bytes * 100 / record.size, 0, 100));
  // 3145728 of 10485760 bytes is 30 percent, which fills 30 * 30 / 100 = 9 cells and leaves 21
  // blanks. The clamp above keeps both counts from going negative.
  int filled = percent * kBarWidth / 100;
  std::string percent_text = std::to_string(percent) + "%";
  // The percentage is padded to four characters, the width of "100%", so the byte counts do not
  // shift as it grows.
  return name + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " +
         std::string(4 - percent_text.size(), ' ') + percent_text + "  " +
         std::to_string(record.bytes) + "/" + std::to_string(record.size);
}

// On a terminal a bar drawn again in place; into a pipe each new bottom line, one a line. The
// lines name what another computer sent: they are shown escaped (text::TerminalText).
class Progress {
 public:
  Progress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  void Show(const std::string& said, const transfers::Transfer* record) {
    std::string line = text::TerminalText(said);
    if (!terminal_) {
      if (line != shown_) out_ << line << '\n' << std::flush;
      shown_ = line;
    } else {
      // A stalled transfer's bar says what it waits for.
      bool bar = record && record->size > 0;
      out_ << "\r\033[K"
           << (bar ? Bar(*record) + (record->waiting.empty() ? "" : "  " + record->waiting) : line)
           << std::flush;
      drawn_ = true;
    }
  }
  // Takes the bar away, so that the last line stands alone.
  void Clear() {
    if (drawn_) out_ << "\r\033[K" << std::flush;
  }

 private:
  std::ostream& out_;
  bool terminal_;
  bool drawn_ = false;
  std::string shown_;
};

int Get(const ui_headless::TerminalDownload& download, Context& context, std::ostream& out) {
  std::ostream unshown(nullptr);  // the question about an existing file is answered beforehand
  ui_headless::HeadlessDesktop desktop(unshown);
  context.computer.os.SetDesktop(desktop);
  window::Nimbo nimbo(context.computer, desktop);
  desktop.Attach(nimbo);
  Progress progress(out, isatty(STDOUT_FILENO) == 1);
  ui_headless::TerminalDownloadEnd end = ui_headless::RunTerminalDownload(
      nimbo, desktop, download, [&](const std::string& line, const transfers::Transfer* record) {
        progress.Show(line, record);
      });
  progress.Clear();
  // Checked before the end is looked at, so that a user's stop is reported as such and not as a
  // failed download.
  if (platform::StopRequested()) {
    throw Failure("stopped following the download; the engine goes on with it (orv transfers)");
  }
  std::string said = text::TerminalText(end.line);
  // Tested ahead of in_place so that the hint about --replace is not lost in the general failure.
  if (end.kept_existing) throw Failure(said + " (--replace replaces it)");
  if (!end.in_place) throw Failure(said);
  out << said << '\n';
  return 0;
}

}  // namespace

std::string GetUsage() {
  return "usage: orv [--prefix DIR] get [--replace] URL [TARGET]\n"
         "  (downloads the file of a URL as orv search prints it, as the Nimbo window does.\n"
         "   TARGET is a folder, where the file keeps its name (an existing one, or a path\n"
         "   ending with / or \\, which is made), or else a file's path; virtual (C:\\Music)\n"
         "   or a host path. Without it, the folder of the last download. A file that is\n"
         "   there already is replaced only with --replace. On a terminal a bar shows the\n"
         "   progress, into a pipe each step is a line)";
}

Call PrepareGet(const std::vector<std::string>& args) {
  // ParseGet runs in the capture, that is, inside PrepareGet; the returned call holds its own copy
  // of the result.
  return [download = ParseGet(args)](Context& c, std::ostream& out, std::ostream&) {
    return Get(download, c, out);
  };
}

}  // namespace orv_tool
