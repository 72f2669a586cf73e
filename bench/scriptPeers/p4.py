# P4 recursion: fib of N by two calls per level.
import sys, time
N = int(sys.argv[1])
def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)
t0 = time.process_time_ns()
r = fib(N)
print(r, time.process_time_ns() - t0)
