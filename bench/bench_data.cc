/*
 * Makes synthetic benchmark input from the 1996 region table, with a generator started afresh from
 * 1 in each call, so earlier calls don't change a result.
 */
#include "bench_data.h"

#include "area_codes.h"
#include "distributions.h"
#include "random.h"
#include "towns.h"

namespace marvol::bench {

std::vector<std::string> telephone_fields(std::size_t count) {
  tools::Random random(1);
  const std::vector<tools::AreaCode> codes = tools::area_codes(survey::region_table_1996());
  std::vector<std::string> fields;
  fields.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string field = tools::telephone_text(random, codes[random.below(codes.size())].code);
    // Pads with NULs to the fixed width: a 12-character "ddd-ddd-dddd" gains 19. A text over 31
    // would be cut.
    field.resize(31, '\0');
    fields.push_back(std::move(field));
  }
  return fields;
}

std::vector<TallyInput> tally_inputs(std::size_t users, std::size_t towns) {
  tools::Random random(1);
  const std::vector<tools::Town> chosen =
      tools::choose_towns(towns, random, survey::region_table_1996());
  const std::vector<std::uint32_t> sizes = tools::town_sizes(users, towns);
  tools::TownPicker picker(sizes);
  std::vector<TallyInput> inputs;
  inputs.reserve(users);
  for (std::size_t i = 0; i < users; ++i) {
    // The town comes first because the figures depend on its user count; t indexes both sizes and
    // chosen, so their order must match.
    const std::size_t t = picker.next(random);
    const tools::Figures figures = tools::user_figures(random, sizes[t]);
    inputs.push_back({chosen[t].name, std::string(chosen[t].region), figures.calls,
                      figures.downloads, figures.uploads, figures.messages});
  }
  return inputs;
}

}  // namespace marvol::bench
