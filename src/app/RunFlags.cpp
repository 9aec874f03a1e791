// The one RunFlags record of the program.
#include "app/RunFlags.h"

namespace orvel {

RunFlags& TheRunFlags() {
  static RunFlags flags;
  return flags;
}

}  // namespace orvel
