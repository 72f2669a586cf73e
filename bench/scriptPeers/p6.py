# P6 words of a text made of N copies of one sentence: split by characters, distinct
# words by linear search, the most frequent one upper-cased.
import sys, time
N = int(sys.argv[1])
t0 = time.process_time_ns()
t = ""
for r in range(N):
    t = t + "the quick brown fox jumps over the lazy dog the end "
ws = []
w = ""
for i in range(len(t)):
    c = t[i]
    if c == " ":
        if len(w) > 0:
            ws.append(w)
            w = ""
    else:
        w = w + c
nm = []
ct = []
for x in ws:
    k = -1
    for j in range(len(nm)):
        if nm[j] == x:
            k = j
            break
    if k < 0:
        nm.append(x)
        ct.append(1)
    else:
        ct[k] = ct[k] + 1
b = 0
for i in range(1, len(ct)):
    if ct[i] > ct[b]:
        b = i
print("%d,%d,%s,%d" % (len(ws), len(nm), nm[b].upper(), ct[b]), time.process_time_ns() - t0)
