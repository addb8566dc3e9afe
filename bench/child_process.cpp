/*
 * Runs a command and measures it. runChild starts the child with its standard output on a pipe,
 * reads the pipe to its end, and only then collects the child with wait4, which gives exit status
 * and resource usage together. Waiting first could hang, as a child that fills the pipe blocks
 * until someone reads.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

ChildRun runChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (err != 0) {
    ::close(out[0]);
    // posix_spawnp returns its error number, so err is used here and not errno.
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(err));
  }
  ChildRun run;
  char buffer[4096];
  ssize_t got;
  // Zero means end of file, which comes only when no write end is open; that is why the parent
  // closed its own first.
  while ((got = ::read(out[0], buffer, sizeof buffer)) != 0) {
    if (got > 0)
      run.output.append(buffer, static_cast<size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4: " + std::string(std::strerror(errno)));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // wait4 counts the child and the children it waited for, so a shell reports its largest one.
  run.peakKb = usage.ru_maxrss;
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
