# P2 Collatz total steps for n = 1..N.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
t = 0
for n in range(1, N + 1):
    v, k = n, 0
    while v != 1:
        if v % 2 == 0:
            v = v / 2
        else:
            v = 3 * v + 1
        k = k + 1
    t = t + k
print(t, time.process_time_ns() - t0)
