#include "tools/sim/ProgramWatch.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

namespace tovrin::sim {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

ProgramWatch::ProgramWatch(ChildProcess* program, Note note)
    : program_(program && program->started() ? program : nullptr), note_(std::move(note)) {
  if (program_) statusText_ = "running";
}

bool ProgramWatch::readOutput() { return readOutputOnce() != OutputRead::Ended; }

ProgramWatch::OutputRead ProgramWatch::readOutputOnce() {
  char buffer[kReadChunk];
  const ssize_t count = read(program_->outputFd(), buffer, sizeof buffer);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return OutputRead::Empty;
  }
  std::vector<std::string> lines;
  if (count > 0) {
    lines_.feed(buffer, static_cast<std::size_t>(count), lines);
  } else {
    lines_.finish(lines);
    program_->closeOutput();
  }
  for (const std::string& line : lines) note_(EventKind::Log, line);
  return count > 0 ? OutputRead::Data : OutputRead::Ended;
}

void ProgramWatch::finishOutput() {
  std::vector<std::string> lines;
  lines_.finish(lines);
  for (const std::string& line : lines) note_(EventKind::Log, line);
  program_->closeOutput();
}

bool ProgramWatch::checkEnded() {
  if (!program_ || endNoted_) return endNoted_;
  if (!program_->reap()) return false;
  // Whatever it printed last comes before its exit in the timeline. A pipe still
  // empty now is held open by something the program left behind: not waited for.
  while (program_->outputFd() >= 0) {
    if (readOutputOnce() == OutputRead::Empty) finishOutput();
  }
  endNoted_ = true;
  statusText_ = program_->statusText();
  note_(EventKind::Exit, statusText_);
  return true;
}

void ProgramWatch::driveStop(Clock::time_point now, bool atOnce) {
  if (!program_ || !program_->running()) return;
  if (!stopStarted_) {
    stopStarted_ = true;
    terminateAt_ = atOnce ? now : now + kProgramGrace;
  }
  if (!terminateSent_ && now >= terminateAt_) {
    program_->sendSignal(SIGTERM);
    terminateSent_ = true;
    killAt_ = now + kTerminateGrace;
  }
  if (terminateSent_ && !killSent_ && now >= killAt_) {
    program_->sendSignal(SIGKILL);
    killSent_ = true;
  }
}

void ProgramWatch::killNow() {
  if (!program_) return;
  program_->sendSignal(SIGKILL);
  killSent_ = true;
  terminateSent_ = true;
}

std::optional<ProgramWatch::Clock::time_point> ProgramWatch::nextStopStep() const {
  if (stopStarted_ && !terminateSent_) return terminateAt_;
  if (terminateSent_ && !killSent_) return killAt_;
  return std::nullopt;
}

}  // namespace tovrin::sim
