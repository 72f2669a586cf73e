# P3 sieve of N.
import sys, time, math
N = int(sys.argv[1])
t0 = time.process_time_ns()
s = [None] * (N + 1)
for i in range(2, N + 1):
    s[i] = True
for i in range(2, math.isqrt(N) + 1):
    if s[i]:
        for j in range(i * i, N + 1, i):
            s[j] = False
c = 0
for i in range(2, N + 1):
    if s[i]:
        c = c + 1
print(c, time.process_time_ns() - t0)
