-- P11 loops nested two deep: the sum of (i * j) mod 7 over i, j = 1..N.
local N = tonumber(arg[1])
local t0 = os.clock()
local s = 0
for i = 1, N do
  for j = 1, N do s = s + (i * j) % 7 end
end
print(s, math.floor((os.clock() - t0) * 1e9))
