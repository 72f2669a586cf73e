/*
 * Turns a link result code into the id of its warning string; a code without its own case, such as
 * 5, gets 419.
 */
#include "links/viewer/viewerConfig.hpp"

namespace Viewer
{
int32_t ResultStringId(int32_t code)
{
  switch (code)
  {
  case Ok: return 0;
  case CreateFailed: return 410;
  case Busy: return 411;
  case NotConnected: return 412;
  case NotFound: return 413;
  case NoConfig: return 414;
  case Timeout: return 415;
  case Failed: return 416;
  case InitFailed: return 417;
  case NoReconnectAllowed: return 418;
  default: return 419;
  }
}
} // namespace Viewer
