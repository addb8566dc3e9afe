#include "cli/book_board.h"

#include <algorithm>

#include "cli/console_run_ui.h"

BookBoard::BookBoard(std::ostream& out, int width) : out_(out), width_(width) {}

int BookBoard::start(const std::string& givenName) {
  bars_.push_back({nextSlot_, givenName, "", -1});
  return nextSlot_++;
}

void BookBoard::showStage(int slot, const std::string& text) {
  Bar* bar = find(slot);
  if (bar == nullptr || bar->stage == text) return;
  bar->stage = text;
  if (bar->percent >= 0) redraw("");
}

void BookBoard::showPercent(int slot, int percent) {
  Bar* bar = find(slot);
  if (bar == nullptr || bar->percent == percent) return;
  bar->percent = percent;
  redraw("");
}

void BookBoard::print(const std::string& lines) { redraw(lines); }

void BookBoard::finish(int slot) {
  Bar* bar = find(slot);
  if (bar == nullptr) return;
  const bool shown = bar->percent >= 0;
  bars_.erase(bars_.begin() + (bar - bars_.data()));
  if (shown) redraw("");
}

BookBoard::Bar* BookBoard::find(int slot) {
  auto bar =
      std::find_if(bars_.begin(), bars_.end(), [slot](const Bar& b) { return b.slot == slot; });
  return bar == bars_.end() ? nullptr : &*bar;
}

void BookBoard::redraw(const std::string& lines) {
  if (width_ <= 0) {
    out_ << lines << std::flush;
    return;
  }
  // Up to the first bar, and clear from there down: the lines take the bars' place.
  if (drawn_ > 0) out_ << "\033[" << drawn_ << 'A';
  out_ << "\r\033[J" << lines;
  drawn_ = 0;
  for (const Bar& bar : bars_) {
    if (bar.percent < 0) continue;
    // One column short of the width: a full line would wrap and move every bar below it down.
    out_ << cutToColumns(barLine(bar.percent, bar.name, bar.stage), width_ - 1) << '\n';
    ++drawn_;
  }
  out_ << std::flush;
}
