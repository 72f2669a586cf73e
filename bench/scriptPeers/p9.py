# P9 fill, sum, distinct values by linear search, and a count, over N elements.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
d = [None] * N
for i in range(N):
    d[i] = (i * 7) % 101
s = 0
for x in d:
    s = s + x
u = []
for x in d:
    if not (x in u):
        u.append(x)
big = 0
for x in d:
    if x > 50:
        big = big + 1
print("%d,%d,%d" % (big, s, len(u)), time.process_time_ns() - t0)
