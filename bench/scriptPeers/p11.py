# P11 loops nested two deep: the sum of (i * j) mod 7 over i, j = 1..N.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
s = 0
for i in range(1, N + 1):
    for j in range(1, N + 1):
        s = s + (i * j) % 7
print(s, time.process_time_ns() - t0)
