// Localised texts, formatting, message boxes, the user's language and resources.
#include "installer/setupText.hpp"

#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"

SetupTextState &SetupTexts()
{
  static SetupTextState state;
  return state;
}

SetupLanguage LanguageFromLangId(uint16_t langId)
{
  switch (langId & 0x3FF)
  {
  case 5: return {"Czech", ".czech"};
  case 7: return {"German", ".german"};
  case 10: return {"Spanish", ".spanish"};
  case 12: return {"French", ".french"};
  case 16: return {"Italian", ".italian"};
  case 21: return {"Polish", ".polish"};
  case 25: return {"Russian", ".russian"};
  default: return {"English", ""};
  }
}

std::string ResolveTextEscapes(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    if (c != '\\' || i + 1 >= text.size())
    {
      out += c;
      continue;
    }
    char next = text[++i];
    switch (next)
    {
    case '"':
    case '\'':
    case '\\': out += next; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    default:
      out += '\\';
      out += next;
    }
  }
  return out;
}

WString LocalizeSetupText(WStringView id)
{
  std::string key = WideToUtf8(id);
  RString text = LocalizeString(key.c_str());
  if (text.IsEmpty()) return WString(id) + u" ... not localized!";
  return Utf8ToWide(ResolveTextEscapes(text.Data()));
}

namespace
{
WString FormatArguments(WStringView text, WStringView a, WStringView b, bool two)
{
  WString out;
  out.reserve(text.size() + a.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    if (text[i] == u'%' && i + 1 < text.size())
    {
      if (text[i + 1] == u'1')
      {
        out += a;
        ++i;
        continue;
      }
      if (two && text[i + 1] == u'2')
      {
        out += b;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
} // namespace

WString FormatSetupText(WStringView text, WStringView a)
{
  return FormatArguments(text, a, {}, false);
}

WString FormatSetupText(WStringView text, WStringView a, WStringView b)
{
  return FormatArguments(text, a, b, true);
}

void NoteWindowOpening()
{
  SetupTextState &state = SetupTexts();
  ++state.windowsShown;
  if (state.beforeWindow) state.beforeWindow();
}

int32_t SetupMessageBox(const WString &text, uint32_t style)
{
  NoteWindowOpening();
  SetupTextState &state = SetupTexts();
  return SetupPlatform().ShowMessageBox(ReplaceAll(text, u"%0", state.applicationName), state.title, style);
}

void ReportMissingFile(const WString &path, int32_t *result)
{
  SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_NOT_FOUND"), path), SetupMbIconError);
  if (result) *result = 1;
}

void ReportReadError(const WString &path, int32_t *result)
{
  SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_READ"), path), SetupMbIconError);
  if (result) *result = 1;
}

bool SetupFileExists(const WString &path, bool report, int32_t *result)
{
  if (SetupFileSystem().FileExists(path)) return true;
  if (report) ReportMissingFile(path, result);
  return false;
}

bool FindSetupResource(const WString &sourceModule, WStringView name, const void *&data, uint32_t &size)
{
  return SetupPlatform().FindResourceData(sourceModule, UpperAscii(name), data, size);
}

bool LoadSetupLocalisation(const WString &sourceModule)
{
  SetupLanguage language = LanguageFromLangId(SetupPlatform().GetUserDefaultLanguageId());
  SetupTexts().languageName = language.name;
  SetStringtableLanguage(language.name);

  ISetupFileSystem &files = SetupFileSystem();
  if (files.FileExists(u"setup.csv"))
  {
    LoadStringtable("global", ".\\setup.csv", 0, true);
    return true;
  }
  const void *data;
  uint32_t size;
  if (!FindSetupResource(sourceModule, u"SETUP.CSV", data, size)) return false;
  WString temp;
  if (!SetupPlatform().GetTempFolder(temp)) return false;
  WString copy = AddTrailingBackslash(temp) + u"__localizeSetup.csv";
  if (!files.WriteWholeFile(copy, data, size)) return false;
  LoadStringtable("global", WideToUtf8(copy).c_str(), 0, true);
  files.RemoveFile(copy);
  return true;
}
