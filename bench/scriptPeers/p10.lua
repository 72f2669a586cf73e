-- P10 a text built one digit at a time by concatenation, for i = 1..N.
local N = tonumber(arg[1])
local t0 = os.clock()
local s = ""
for i = 1, N do s = s .. tostring(i % 10) end
print(#s .. "," .. string.sub(s, 1, 10), math.floor((os.clock() - t0) * 1e9))
