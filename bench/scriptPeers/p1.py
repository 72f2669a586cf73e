# P1 numeric loop, scaled: the same sum as the script, timed inside the program.
import sys, time, math
N = int(sys.argv[1])
t0 = time.process_time_ns()
s = 0
for i in range(1, N + 1):
    s = s + (i % 97) + math.floor(i / 1000)
print(s, time.process_time_ns() - t0)
