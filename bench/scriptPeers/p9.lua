-- P9 fill, sum, distinct values by linear search, and a count, over N elements.
local N = tonumber(arg[1])
local t0 = os.clock()
local d = {}
for i = 0, N - 1 do d[i + 1] = (i * 7) % 101 end
local sum = 0
for _, x in ipairs(d) do sum = sum + x end
local u = {}
for _, x in ipairs(d) do
  local found = false
  for _, y in ipairs(u) do if y == x then found = true break end end
  if not found then u[#u + 1] = x end
end
local big = 0
for _, x in ipairs(d) do if x > 50 then big = big + 1 end end
print(big .. "," .. sum .. "," .. #u, math.floor((os.clock() - t0) * 1e9))
