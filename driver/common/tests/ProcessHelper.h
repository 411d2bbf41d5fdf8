// A child process for tests of cross-process locks: it runs a body, tells the
// parent when it is ready and waits for the parent's word before it ends.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class ChildProcess {
 public:
  // `body` runs in the child; it calls ready() when the parent may go on and
  // waitForParent() where it must wait for release().
  explicit ChildProcess(const std::function<void(ChildProcess&)>& body) {
    if (pipe(toParent_) != 0 || pipe(toChild_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      body(*this);
      _exit(0);
    }
    char c;
    started_ = read(toParent_[0], &c, 1) == 1;
  }
  ~ChildProcess() {
    release();
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool started() const { return started_; }
  void ready() { (void)!write(toParent_[1], "r", 1); }
  void waitForParent() {
    char c;
    (void)!read(toChild_[0], &c, 1);
  }
  void release() {
    if (!released_ && pid_ > 0) (void)!write(toChild_[1], "g", 1);
    released_ = true;
  }

 private:
  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool started_ = false;
  bool released_ = false;
};
