// StartProgram: starts another program (the NC edit tool, the sibling print program, xdg-open)
// with an argument vector. No shell is involved, so a file name with blanks, quotes or ';' is
// one argument and nothing in it is ever run as a command. The program runs on its own; the
// caller does not wait for it.
#pragma once

#include <string>
#include <vector>

namespace orvel {

struct StartResult {
  bool started = false;
  int pid = -1;
  std::string error;  // the system's reason when not started
};

/// argv[0] is the program: a path, or a bare name searched in PATH. An empty argv is refused.
StartResult StartProgram(const std::vector<std::string>& argv);

}  // namespace orvel
