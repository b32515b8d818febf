#include "survey/survey.h"

#include "platform/file.h"
#include "survey/tally_file.h"

namespace marvol::survey {

void run_survey(const std::string& /*users_directory*/,
                const std::string& /*excluded_value_text*/) {
  platform::File tally(kTallyFileName, platform::OpenMode::kReadWriteEmpty);
  tally.close();
}

}  // namespace marvol::survey
