# The lines of a file split by splitlines, timed in processor time without the reading
# of the file.
import sys, time
data = open(sys.argv[1], "rb").read()
t0 = time.process_time_ns()
lines = data.splitlines()
print(len(lines), time.process_time_ns() - t0)
