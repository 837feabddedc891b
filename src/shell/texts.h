// The screen templates of the texts table RENTEXTO (work area 2): a block
// starts at the record whose CLAVE is its code and goes on with the records
// that follow it in key order.
#pragma once

#include "platform/table/workareas.h"
#include "shell/context.h"

namespace declarix::shell {

class RentextoTemplates final : public TemplateSource {
 public:
  explicit RentextoTemplates(table::WorkAreas& areas) : areas_(areas) {}
  bool Template(std::string_view code, std::string* title,
                std::vector<std::string>* lines) override;

 private:
  table::WorkAreas& areas_;
};

// The TEXTO of `count` records of block `code` from its first record,
// starting `skip` records in (the cover sheet's second page starts at 18).
bool ReadTextBlock(table::WorkAreas& areas, std::string_view code, int skip, int count,
                   std::vector<std::string>* lines);

}  // namespace declarix::shell
