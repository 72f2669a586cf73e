-- P2 Collatz total steps for n = 1..N.
local N = tonumber(arg[1])
local t0 = os.clock()
local t = 0
for n = 1, N do
  local v, k = n, 0
  while v ~= 1 do
    if v % 2 == 0 then v = v / 2 else v = 3 * v + 1 end
    k = k + 1
  end
  t = t + k
end
print(t, math.floor((os.clock() - t0) * 1e9))
