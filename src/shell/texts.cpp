#include "shell/texts.h"

#include "store/schema.h"

namespace declarix::shell {

bool ReadTextBlock(table::WorkAreas& areas, std::string_view code, int skip, int count,
                   std::vector<std::string>* lines) {
  lines->clear();
  table::Table* t = areas.At(store::kAreaTexto);
  if (!t) return false;
  std::string key(code);
  key.resize(2, ' ');
  if (!t->Seek(key).ok() || !t->Found()) return false;
  if (skip > 0 && !t->Skip(skip).ok()) return false;
  for (int i = 0; i < count && !t->Eof(); ++i) {
    std::string text;
    if (!t->GetString("TEXTO", &text).ok()) return false;
    lines->push_back(text);
    if (!t->Skip(1).ok()) return false;
  }
  return true;
}

bool RentextoTemplates::Template(std::string_view code, std::string* title,
                                 std::vector<std::string>* lines) {
  std::vector<std::string> all;
  if (!ReadTextBlock(areas_, code, 0, 18, &all) || all.empty()) return false;
  *title = all[0];
  lines->assign(all.begin() + 1, all.end());
  return true;
}

}  // namespace declarix::shell
