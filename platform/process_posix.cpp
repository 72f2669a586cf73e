#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
// The arguments of a Windows command line: blanks and tabs separate them outside double
// quotes; 2n backslashes before a quote give n backslashes and the quote opens or closes
// a quoted part, 2n + 1 give n backslashes and a quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(const char *line)
{
  std::vector<std::string> arguments;
  const char *p = line;
  for (;;)
  {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string argument;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t')))
    {
      size_t slashes = 0;
      while (*p == '\\')
      {
        ++slashes;
        ++p;
      }
      if (*p == '"')
      {
        argument.append(slashes / 2, '\\');
        if (slashes % 2)
        {
          argument += '"';
          ++p;
          continue;
        }
        // Two quotes in a row inside a quoted part stand for one quote.
        if (quoted && p[1] == '"')
        {
          argument += '"';
          p += 2;
          continue;
        }
        quoted = !quoted;
        ++p;
        continue;
      }
      argument.append(slashes, '\\');
      if (*p && (quoted || (*p != ' ' && *p != '\t'))) argument += *p++;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// Starts the program of the command line with the file actions; 0 on failure.
pid_t Spawn(const char *commandLine, const posix_spawn_file_actions_t *actions)
{
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.empty()) return 0;
  // A program given with a folder is a path in the Windows form; a bare name is searched.
  bool hasFolder = arguments[0].find_first_of("\\/:") != std::string::npos;
  if (hasFolder) arguments[0] = Platform::NativePath(arguments[0].c_str());
  std::vector<char *> argv;
  for (std::string &argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int result = hasFolder ? posix_spawn(&child, argv[0], actions, nullptr, argv.data(), environ)
                         : posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ);
  return result == 0 ? child : 0;
}

struct ChildEnds
{
  pid_t child;
  int input;
  int output;
};

void *WatchChild(void *parameter)
{
  ChildEnds *ends = static_cast<ChildEnds *>(parameter);
  int status;
  while (waitpid(ends->child, &status, 0) < 0 && errno == EINTR)
  {
  }
  if (ends->input >= 0) close(ends->input);
  if (ends->output >= 0) close(ends->output);
  delete ends;
  return nullptr;
}

// Reaps the child (and closes its ends) on a detached thread once it ends; without a
// thread, at once.
void Watch(pid_t child, int input, int output)
{
  ChildEnds *ends = new ChildEnds{child, input, output};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, WatchChild, ends) == 0) pthread_detach(thread);
  else
  {
    if (input >= 0) close(input);
    if (output >= 0) close(output);
    delete ends;
  }
}
} // namespace

bool Platform::StartPipedProcess(const char *commandLine, FileHandle *fromChild, FileHandle *toChild)
{
  int output[2], input[2];
  if (pipe2(output, O_CLOEXEC) != 0) return false;
  if (pipe2(input, O_CLOEXEC) != 0)
  {
    close(output[0]);
    close(output[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  pid_t child = Spawn(commandLine, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // A write to a pipe whose reader is gone fails, as on Windows, instead of ending the
  // program by a signal.
  static const bool noBrokenPipeSignal = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)noBrokenPipeSignal;
  if (child == 0)
  {
    close(input[0]);
    close(output[1]);
  }
  else Watch(child, input[0], output[1]);
  *fromChild = output[0];
  *toChild = input[1];
  return true;
}

int64_t Platform::RunProcess(const char *commandLine, bool wait)
{
  pid_t child = Spawn(commandLine, nullptr);
  if (child == 0) return -1;
  if (!wait)
  {
    Watch(child, -1, -1);
    return 0;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: the shells' code for it.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool Platform::ShellExecuteVerb(const char *, const char *)
{
  return false;
}
