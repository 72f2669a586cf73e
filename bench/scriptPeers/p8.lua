-- P8 a memory text of 2^N copies of four lines scanned by patterns: white space
-- skipped, a leading number summed, each line taken.
local N = tonumber(arg[1])
local t0 = os.clock()
local t = "12 apples\n7 pears\n  30 plums\nnone\n"
for r = 1, N do t = t .. t end
local p, tot, cnt = 1, 0, 0
for n = 1, 4 * 2 ^ N + 1 do
  p = select(2, string.find(t, "^%s*", p)) + 1
  if p > #t then break end
  local s, e = string.find(t, "^[-+]?%d*%.?%d+", p)
  if s then tot = tot + tonumber(string.sub(t, s, e)); cnt = cnt + 1 end
  p = select(2, string.find(t, "^[^\r\n]*", p)) + 1
  local _, e2 = string.find(t, "^\r*\n", p)
  if e2 then p = e2 + 1 elseif string.sub(t, p, p) == "\r" then p = p + 1 end
end
print(cnt .. "," .. tot, math.floor((os.clock() - t0) * 1e9))
