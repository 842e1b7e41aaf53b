#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Puts this test process (and so the simulator it starts) into a network
// namespace of its own with only loopback up, so the fixed port 7878 is free and
// no test meets another's simulator. Returns why not, or "" on success.
std::string enterPrivateNetwork();

// A folder under /tmp for one test, removed with its files afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// tovrin-sim as a child, its stdout and stderr read without threads. Every wait
// has a limit, and a simulator still running at the end is killed.
class SimRun {
 public:
  SimRun() = default;
  ~SimRun();
  SimRun(const SimRun&) = delete;
  SimRun& operator=(const SimRun&) = delete;

  bool start(const std::vector<std::string>& arguments);
  // Reads until a stdout line equals `line`.
  bool waitForLine(const std::string& line, int timeoutMs);
  // Reads until a timeline line "T+<ms> `event`" comes.
  bool waitForEvent(const std::string& event, int timeoutMs);
  // Reads everything until the simulator exits; false (and kills it) on timeout.
  bool waitForExit(int timeoutMs);
  int exitStatus() const { return exitStatus_; }  // -1 unless it exited normally

  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& errors() const { return errors_; }
  std::string output() const;  // for failure messages

 private:
  void readSome(int timeoutMs);
  template <typename Match>
  bool waitFor(Match match, int timeoutMs);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::string errors_;
  int exitStatus_ = -1;
};

// The timeline without its times: "recv {...}", "closed by program".
std::vector<std::string> timelineEvents(const std::vector<std::string>& lines);
// The time of the first timeline line that is exactly "T+<ms> `event`"; -1 if none.
int timeOf(const std::vector<std::string>& lines, const std::string& event);

// A client of the simulated camera: what the program is on the other side.
class CameraClient {
 public:
  ~CameraClient();
  bool connect();
  bool send(const std::string& bytes);
  // Reads what arrives within `timeoutMs`, up to when `expected` bytes have come
  // (or the connection ends). Sets ended() / wasReset() when it does.
  std::string receive(std::size_t expected, int timeoutMs);
  bool ended() const { return ended_; }
  bool wasReset() const { return reset_; }
  void close();

 private:
  int fd_ = -1;
  bool ended_ = false;
  bool reset_ = false;
};
