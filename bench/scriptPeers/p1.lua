-- P1 numeric loop, scaled: the same sum as the script, timed inside the program.
local N = tonumber(arg[1])
local t0 = os.clock()
local s = 0
for i = 1, N do s = s + (i % 97) + math.floor(i / 1000) end
print(s, math.floor((os.clock() - t0) * 1e9))
