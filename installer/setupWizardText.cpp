// The wizard's free-space arithmetic, its guarded free-space line and the DirectX text.
#include "installer/setupWizardText.hpp"

#include <cstdio>
#include <iterator>
#include <string>

const char SetupSpaceFallbackFormat[] = "Space available: %.2f GB, space required: %.2f GB";

int64_t RequiredInstallBytes(int64_t totalBytes)
{
  return int64_t(double(totalBytes) * 1.1 + 10485760.0);
}

float AvailableGigabytes(uint64_t availableBytes)
{
  return float(availableBytes) / 1073741824.0f;
}

float RequiredGigabytes(int64_t totalBytes)
{
  return (float(totalBytes) * 1.1f + 10485760.0f) / 1073741824.0f;
}

namespace
{
// The format with its conversions done, or false when it holds anything but "%f",
// "%.Nf" and "%%", or more than two conversions.
bool ApplySpaceFormat(std::string_view format, const double (&values)[2], std::string &out)
{
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i)
  {
    if (format[i] != '%')
    {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%')
    {
      out += '%';
      ++i;
      continue;
    }
    int precision = 6;
    size_t at = i + 1;
    if (at < format.size() && format[at] == '.')
    {
      precision = 0;
      size_t digits = 0;
      for (++at; at < format.size() && format[at] >= '0' && format[at] <= '9' && digits < 3; ++at, ++digits)
        precision = precision * 10 + (format[at] - '0');
      if (digits == 0 || digits > 2) return false;
    }
    if (at >= format.size() || format[at] != 'f' || used == 2) return false;
    char number[160];
    std::snprintf(number, sizeof(number), "%.*f", precision, values[used++]);
    out += number;
    i = at;
  }
  return true;
}
} // namespace

WString FormatSpaceText(std::string_view format, double availableGb, double requiredGb)
{
  const double values[2] = {availableGb, requiredGb};
  std::string out;
  if (!ApplySpaceFormat(format, values, out))
  {
    out.clear();
    ApplySpaceFormat(SetupSpaceFallbackFormat, values, out);
  }
  return Utf8ToWide(out);
}

WString DirectXVersionText(uint32_t version, uint32_t revision, const WString &notFound)
{
  if (version == 0 && revision == 0) return notFound;
  if (version < 0x40000) return u"3";
  const uint32_t high = version >> 16, low = version & 0xFFFF;
  const uint32_t revisionHigh = revision >> 16, revisionLow = revision & 0xFFFF;
  std::string text = high == 4 ? std::to_string(low) + "." + std::to_string(revisionHigh)
                               : std::to_string(high) + "." + std::to_string(low) + "." + std::to_string(revisionHigh) +
                                   "." + std::to_string(revisionLow);
  return Wide(text.c_str());
}

namespace
{
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "C:" (its backslash comes with Next), "C:\..." or "\\server\share...".
bool IsFullFolderPath(WStringView folder)
{
  if (folder.size() >= 2 && folder[1] == u':')
  {
    const char16_t drive = ToUpperAscii(folder[0]);
    return drive >= u'A' && drive <= u'Z' && (folder.size() == 2 || IsSeparator(folder[2]));
  }
  if (folder.size() < 2 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) return false;
  size_t server = 2;
  while (server < folder.size() && !IsSeparator(folder[server])) ++server;
  if (server == 2 || server + 1 >= folder.size()) return false;
  return !IsSeparator(folder[server + 1]);
}
} // namespace

WString InstallFolderProblem(WStringView folder)
{
  for (size_t i = 0; i < folder.size(); ++i)
  {
    const char16_t c = folder[i];
    if (c == u':')
    {
      const char16_t drive = ToUpperAscii(folder[0]);
      if (i != 1 || drive < u'A' || drive > u'Z')
        return u"a colon may only follow the drive letter at the start of the folder";
      // "C:Games" would be taken from wherever drive C's current folder happens to be.
      if (folder.size() > 2 && folder[2] != u'\\' && folder[2] != u'/')
        return u"the folder after the drive must begin with a backslash";
      continue;
    }
    if (c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
      return u"it holds a character a Windows folder name cannot hold (< > \" | ? * or a control character)";
  }
  // A relative folder would be taken from setup's current folder (possibly the disc), and
  // the registry, the shortcuts and the uninstall entry would name it relatively.
  if (!IsFullFolderPath(folder))
    return u"it is not a full path; give a drive and a backslash (as C:\\Games) or a network folder (as "
           u"\\\\server\\share)";
  // Windows drops a blank or a full stop at the end of a folder name: "Kestrel." would be
  // made as "Kestrel" while the registry, the uninstall entry and the log name "Kestrel.",
  // and a name ending in a blank cannot be made at all. "." and ".." name other folders.
  for (size_t start = 0, end; start < folder.size(); start = end + 1)
  {
    end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    const WStringView name = folder.substr(start, end - start);
    if (name == u"." || name == u"..")
      return u"it holds the folder name \"" + WString(name) + u"\", which stands for another folder; give the folder's "
             u"own path";
    if (!name.empty() && (name.back() == u' ' || name.back() == u'.'))
      return u"the folder name \"" + WString(name) + u"\" ends with a " + (name.back() == u' ' ? u"blank" : u"full stop") +
             u", which Windows drops from a folder's name";
  }
  return WString();
}

WString InstallFolderMessage(WStringView folder, WStringView problem)
{
  return u"The folder \"" + WString(folder) + u"\" cannot be used: " + WString(problem) + u".";
}

int32_t CopyPageProgress(int32_t state, int64_t bytesDone, int64_t totalBytes)
{
  constexpr int32_t copyShare = 95;
  // The states after the copy, in their order; the state machine names the next one to run.
  static const int32_t after[] = {12, 20, 25, 28, 30, 40, 45, 48, 50};
  constexpr int32_t count = int32_t(std::size(after));
  if (state <= 11)
  {
    if (totalBytes <= 0 || bytesDone <= 0) return 0;
    const double share = double(bytesDone) * copyShare / double(totalBytes);
    return share >= copyShare ? copyShare : int32_t(share);
  }
  for (int32_t i = 0; i < count; ++i)
    if (state <= after[i]) return copyShare + i * (100 - copyShare) / (count - 1);
  return 100;
}
