// The word and message tables of the universal text model format.
#include "formats/qzTxtCommon.hpp"

#include "base/Strings/asciiCase.hpp"

namespace QzTXT
{
namespace
{
// Entry n is the text of Keyword code n, so the order here must follow the enum. The words stay in
// lower case because FindKeyword lowers only the searched text; a capital letter here would never
// match. The colon is part of the word: ":edges" is code 6 and "edges" is code 18.
constexpr const char *Words[KeywordCount] = {
  ":header", ":material", ":lod", ":object", ":points", ":face", ":edges", ":selection", ":end", "version", "sharp",
  "angle", "index", "normal", "uv", "texture", "material", "sg", "edges", "normals", ":mass", "index-base",
  "uvchannels"};

// Indexed by ErrorCode, so a message added or moved here needs the same change in the enum.
constexpr const char *Messages[] = {
  "Invalid number",
  "Unknown token found",
  "Missing quotes",
  "Unknown command",
  "File open error",
  "Missing or invalid header section. File format is unknown",
  "Excepting float number",
  "Excepting 'ANGLE' command",
  "Excepting one of keywords: SG, NORMALS, EDGES, ANGLE",
  "Excepting 'SHARP' command",
  "Excepting 'VERSION' command",
  "Command or section not is currently implemnted",
  "Excepting float number or integer number or string with name of special LOD",
  "Excepting ':OBJECT' section",
  "Excepting section",
  "Excepting ':POINTS' section",
  "Too less vertices",
  "Too many vertices",
  "Excepting integer number",
  "Integer out of range",
  "Float out of range",
  "Excepting string",
  "Unexcepted end of file",
  "Unsupported file version",
  "Structure rulebreak, token is unexcepted here"};
} // namespace

const char *KeywordText(int32_t code) { return code >= 0 && code < KeywordCount ? Words[code] : nullptr; }

int32_t FindKeyword(const char *text, int32_t length)
{
  for (int32_t code = 0; code < KeywordCount; ++code)
  {
    const char *word = Words[code];
    int32_t i = 0;
    while (i < length && word[i] && ToLowerAscii(text[i]) == word[i]) ++i;
    // Both must end together: "edge" stops before the last letter of "edges" and "edgesx" runs
    // past it, so neither matches.
    if (i == length && !word[i]) return code;
  }
  return -1;
}

const char *ErrorMessage(int32_t code)
{
  // The bound comes from the table itself, so a negative code or 25 gets the fallback text.
  if (code >= 0 && code < int32_t(sizeof(Messages) / sizeof(Messages[0]))) return Messages[code];
  return "An error (Error description is missing)";
}
} // namespace QzTXT
