// The submission file of one return as the batch writes it: the family read
// from the tables, IMPRCONT in mode "6" on a session of its own, the
// register closed again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "forms/ficheren.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "store/session.h"

namespace declarix::testing {

// The file's bytes in `bytes`, or the refusal.
inline Status WriteReturnFile(table::WorkAreas& areas, const std::string& dir, int family,
                              int decl, std::string* bytes) {
  Session fs;
  fs.data_dir = dir;
  fs.root_dir = dir + "/root";
  fs.areas = &areas;
  forms::FamilyBundle b;
  Status st = forms::ReadFamilyBundle(areas, family, &b);
  forms::SubmissionRun run;
  std::string path;
  if (st.ok()) st = forms::IMPRCONT(fs, b, decl, 'O', run, &path);
  const Status closed = forms::CloseSubmissionRegister(fs);
  EXPECT_TRUE(closed.ok()) << closed.ToString();
  if (!st.ok()) return st;
  return os::ReadWholeFile(path, bytes);
}

}  // namespace declarix::testing
