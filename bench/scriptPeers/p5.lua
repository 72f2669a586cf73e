-- P5 a three-way choice and a thrown and caught value per pass, for i = 0..N-1.
local N = tonumber(arg[1])
local t0 = os.clock()
local names = {"fizz", "one", "other", "caught"}
local cnt = {0, 0, 0, 0}
for i = 0, N - 1 do
  local ok, k = pcall(function()
    if i == 17 then error({"bad", i}) end
    local m = i % 3
    if m == 0 then return "fizz" elseif m == 1 then return "one" else return "other" end
  end)
  if not ok then k = "caught" end
  local x
  for n = 1, 4 do if names[n] == k then x = n break end end
  cnt[x] = cnt[x] + 1
end
print(table.concat(cnt, ","), math.floor((os.clock() - t0) * 1e9))
