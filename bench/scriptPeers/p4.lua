-- P4 recursion: fib of N by two calls per level.
local N = tonumber(arg[1])
local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end
local t0 = os.clock()
local r = fib(N)
print(r, math.floor((os.clock() - t0) * 1e9))
