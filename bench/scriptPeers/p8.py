# P8 a memory text of 2^N copies of four lines scanned by regular expressions: white
# space skipped, a leading number summed, each line taken.
import re, sys, time
N = int(sys.argv[1])
t0 = time.perf_counter_ns()
t = "12 apples\n7 pears\n  30 plums\nnone\n"
for r in range(N):
    t = t + t
ws = re.compile(r"\s*")
number = re.compile(r"[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?")
line = re.compile(r"[^\r\n]*")
end = re.compile(r"\r*\n|\r")
p = 0
tot = 0
cnt = 0
for n in range(4 * 2 ** N + 1):
    p = ws.match(t, p).end()
    if p >= len(t):
        break
    m = number.match(t, p)
    if m:
        tot = tot + float(m.group(0))
        cnt = cnt + 1
    p = line.match(t, p).end()
    m = end.match(t, p)
    if m:
        p = m.end()
print("%d,%d" % (cnt, tot), time.perf_counter_ns() - t0)
