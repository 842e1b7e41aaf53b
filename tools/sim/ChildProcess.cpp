#include "tools/sim/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovrin::sim {

namespace {

// The child changes directory before exec, which would break a relative path: "bin/app" started
// from /work becomes "/work/bin/app". A bare name is left for the search in PATH.
std::string absoluteProgramPath(const std::string& program) {
  if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos) {
    return program;
  }
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return program;
  return std::string(cwd) + "/" + program;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(char* const* argv, const char* workDir, int outputFd,
                                pid_t parent) {
  // Has the kernel kill the program if the simulator dies without stopping it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before prctl took effect.
  if (getppid() != parent) _exit(127);
  // A process group of its own, so a Ctrl-C on the simulator's terminal reaches
  // the simulator, which then stops the program in order.
  setpgid(0, 0);

  // Blocked and ignored signals are inherited through exec, so the program would otherwise start
  // with the simulator's settings, and a blocked SIGTERM would not stop it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);

  const int nullFd = open("/dev/null", O_RDONLY);
  if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
  // The copies made by dup2 do not carry the close-on-exec flag, so they stay open in the program
  // while the pipe's own descriptors close.
  dup2(outputFd, STDOUT_FILENO);
  dup2(outputFd, STDERR_FILENO);

  if (workDir[0] != '\0' && chdir(workDir) != 0) {
    const char message[] = "tovrin-sim: cannot enter the program's working directory\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  execvp(argv[0], argv);
  const char message[] = "tovrin-sim: cannot run the program: ";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  const char* reason = strerror(errno);
  (void)!write(STDERR_FILENO, reason, strlen(reason));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(127);
}

}  // namespace

ChildProcess::~ChildProcess() {
  // Normally the session has stopped and reaped the child long before.
  if (running()) {
    kill(pid_, SIGKILL);
    // Waits without a time limit, which is short after SIGKILL, and leaves no zombie behind.
    waitpid(pid_, nullptr, 0);
  }
  closeOutput();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& workDir,
                         std::string& problem) {
  if (argv.empty()) {
    problem = "no program to run";
    return false;
  }
  // Everything the child needs is made before fork, so the child only copies.
  std::vector<std::string> arguments = argv;
  arguments[0] = absoluteProgramPath(arguments[0]);
  std::vector<char*> pointers;
  // These point into `arguments`, which must not change from here on. execvp needs the null
  // pointer as the end mark.
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    problem = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    problem = std::string("cannot fork: ") + std::strerror(errno);
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) becomeProgram(pointers.data(), workDir.c_str(), pipeFds[1], parent);

  // With this write end left open, the read end would never report the end of the output.
  close(pipeFds[1]);
  // The session reads until the pipe is empty, which would block its whole loop on a blocking
  // descriptor.
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  outputFd_ = pipeFds[0];
  return true;
}

void ChildProcess::closeOutput() {
  if (outputFd_ >= 0) close(outputFd_);
  outputFd_ = -1;
}

bool ChildProcess::reap() {
  if (pid_ <= 0) return false;
  // A child can be collected only once; later calls answer from the stored result.
  if (ended_) return true;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == pid_) {
    ended_ = true;
    status_ = status;
  }
  return ended_;
}

void ChildProcess::sendSignal(int signalNumber) {
  // Once the child is collected its pid may belong to another process, so nothing is sent then.
  if (running()) kill(pid_, signalNumber);
}

std::string ChildProcess::statusText() const {
  if (!ended_) return "running";
  // A program killed by SIGKILL reads "signal 9", one that exits normally just its code, such as
  // "0".
  if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
  return std::to_string(WEXITSTATUS(status_));
}

}  // namespace tovrin::sim
