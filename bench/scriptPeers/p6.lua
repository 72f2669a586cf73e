-- P6 words of a text made of N copies of one sentence: split by characters, distinct
-- words by linear search, the most frequent one upper-cased.
local N = tonumber(arg[1])
local t0 = os.clock()
local t = ""
for r = 1, N do t = t .. "the quick brown fox jumps over the lazy dog the end " end
local ws, w = {}, ""
for i = 1, #t do
  local c = string.sub(t, i, i)
  if c == " " then
    if #w > 0 then ws[#ws + 1] = w; w = "" end
  else
    w = w .. c
  end
end
local nm, ct = {}, {}
for _, x in ipairs(ws) do
  local k = -1
  for j = 1, #nm do if nm[j] == x then k = j; break end end
  if k < 0 then nm[#nm + 1] = x; ct[#ct + 1] = 1 else ct[k] = ct[k] + 1 end
end
local b = 1
for i = 2, #ct do if ct[i] > ct[b] then b = i end end
print(#ws .. "," .. #nm .. "," .. string.upper(nm[b]) .. "," .. ct[b], math.floor((os.clock() - t0) * 1e9))
