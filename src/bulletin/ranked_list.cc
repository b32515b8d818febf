#include "bulletin/ranked_list.h"

#include "platform/text_writer.h"

namespace marvol::bulletin {

void build_ranked_list() {
  platform::TextWriter first(kFirstListFileName);
  first.close();
  platform::TextWriter second(kSecondListFileName);
  second.close();
}

}  // namespace marvol::bulletin
