// A child program of the stream tests, in both trees:
//   stream_echo_peer              writes back each line of its standard input until it ends
//   stream_echo_peer exit N       ends at once with the exit code N
//   stream_echo_peer touch FILE   creates the file (the shell's verb test) and ends
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "touch") == 0)
  {
    FILE *file = std::fopen(argv[2], "wb");
    if (!file) return 1;
    std::fclose(file);
    return 0;
  }
  // Line by line, so that a line comes back while the writer waits for it.
  char line[4096];
  while (std::fgets(line, sizeof(line), stdin))
  {
    std::fputs(line, stdout);
    std::fflush(stdout);
  }
  return 0;
}
