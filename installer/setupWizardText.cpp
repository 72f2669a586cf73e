// The wizard's free-space arithmetic, its guarded free-space line and the DirectX text.
#include "installer/setupWizardText.hpp"

#include <cstdio>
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
