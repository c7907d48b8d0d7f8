#pragma once
// Progress of a long build or inspection on stderr, as one line refreshed
// in place. It is shown only when stderr is a terminal (the caller says
// so) and only once the run has taken about a second, so that short runs
// and logs stay clean; the line is erased at the end.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace vell {

class TProgressMeter {
 public:
  // Seconds since some fixed moment; a test passes its own clock.
  using TClock = std::function<double()>;

  // `label` says what runs ("building setup.exe"). Nothing is ever written
  // unless `enabled`.
  TProgressMeter(std::ostream& err, bool enabled, std::string label, TClock clock = {});
  ~TProgressMeter();
  TProgressMeter(const TProgressMeter&) = delete;
  TProgressMeter& operator=(const TProgressMeter&) = delete;

  // With a total the line shows a percentage; without, the bytes done.
  void SetTotal(uint64_t total) { Total = total; }
  // The part that is being read, shown before the figures.
  void SetPart(std::string part);
  // Cheap enough to call for every buffer: it only looks at the clock.
  void Update(uint64_t done);
  // Erases the line if one was shown.
  void Finish();

 private:
  void Show();

  std::ostream& Err;
  bool Enabled;
  std::string Label;
  TClock Clock;
  double Start;
  double LastShown = -1;
  size_t LineLength = 0;
  uint64_t Total = 0;
  uint64_t Done = 0;
  std::string Part;
};

}  // namespace vell
