# P5 a three-way choice and a thrown and caught value per pass, for i = 0..N-1.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
names = ["fizz", "one", "other", "caught"]
cnt = [0, 0, 0, 0]
for i in range(N):
    try:
        if i == 17:
            raise ValueError(("bad", i))
        k = {0: "fizz", 1: "one"}.get(i % 3, "other")
    except ValueError:
        k = "caught"
    x = names.index(k)
    cnt[x] = cnt[x] + 1
print(",".join(map(str, cnt)), time.process_time_ns() - t0)
