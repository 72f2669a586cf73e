# P10 a text built one digit at a time by concatenation, for i = 1..N.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
s = ""
for i in range(1, N + 1):
    s = s + str(i % 10)
print("%d,%s" % (len(s), s[0:10]), time.process_time_ns() - t0)
