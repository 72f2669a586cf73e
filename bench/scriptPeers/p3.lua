-- P3 sieve of N.
local N = tonumber(arg[1])
local t0 = os.clock()
local s = {}
for i = 2, N do s[i] = true end
for i = 2, math.floor(math.sqrt(N)) do
  if s[i] then for j = i * i, N, i do s[j] = false end end
end
local c = 0
for i = 2, N do if s[i] then c = c + 1 end end
print(c, math.floor((os.clock() - t0) * 1e9))
