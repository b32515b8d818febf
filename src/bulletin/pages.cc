#include "bulletin/pages.h"

#include "bulletin/ranked_list.h"
#include "platform/line_reader.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {

void write_bulletin(const std::string& base_name) {
  platform::ReplacingTextWriter bulletin(base_name + ".BBS");
  platform::LineReader list(kSecondListFileName);
  list.close();
  bulletin.commit();
}

}  // namespace marvol::bulletin
