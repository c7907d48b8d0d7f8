/*
 * Writes one status line to an error stream and redraws it in place after a carriage return.
 * Update stores the count, and once the run is past its quiet second it redraws through Show at
 * most every half second. SetPart redraws at once only while a line is on screen. Finish, which
 * the destructor also runs, blanks the line.
 */
#include "toolkit/command/command_progress.h"

#include <chrono>
#include <cstdio>
#include <ostream>

namespace vell {
namespace {

constexpr double kQuietSeconds = 1.0;   // a run shorter than this shows nothing
constexpr double kRefreshSeconds = 0.5;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Mebibytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1 << 20));
  return text;
}

}  // namespace

TProgressMeter::TProgressMeter(std::ostream& err, bool enabled, std::string label, TClock clock)
    : Err(err), Enabled(enabled), Label(std::move(label)), Clock(clock ? std::move(clock) : SteadySeconds),
      Start(Clock()) {}

TProgressMeter::~TProgressMeter() { Finish(); }

void TProgressMeter::SetPart(std::string part) {
  Part = std::move(part);
  if (LineLength) Show();
}

void TProgressMeter::Update(uint64_t done) {
  Done = done;
  if (!Enabled) return;
  const double now = Clock();
  // Starting at 100, an update at 100.9 is silent. One at 101.1 shows and sets LastShown, and one
  // at 101.2 is skipped.
  if (now - Start < kQuietSeconds || (LastShown >= 0 && now - LastShown < kRefreshSeconds)) return;
  LastShown = now;
  Show();
}

void TProgressMeter::Show() {
  std::string line = "vellpack: " + Label + ": ";
  if (!Part.empty()) line += Part + ", ";
  if (Total) {
    // The percentage is integer division: 3 MiB done of 4 MiB gives 75.
    line += std::to_string(Done * 100 / Total) + "% (" + Mebibytes(Done) + " of " + Mebibytes(Total) + ")";
  } else {
    line += Mebibytes(Done) + " read";
  }
  // Blanks over what a longer earlier line left.
  const size_t length = line.size();
  if (length < LineLength) line.append(LineLength - length, ' ');
  LineLength = length;
  Err << '\r' << line << std::flush;
}

void TProgressMeter::Finish() {
  if (!LineLength) return;
  Err << '\r' << std::string(LineLength, ' ') << '\r' << std::flush;
  LineLength = 0;
}

}  // namespace vell
