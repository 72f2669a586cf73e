-- The lines of a file split by gmatch, timed without the reading of the file.
local file = io.open(arg[1], "rb")
local data = file:read("a")
file:close()
local t0 = os.clock()
local lines = {}
for line in string.gmatch(data, "([^\r\n]*)\r?\n") do lines[#lines + 1] = line end
print(#lines, math.floor((os.clock() - t0) * 1e9))
