// Whole submission files of an office whose families have items in every
// section: each file carries, in page order, the records of every page the
// calculation flags (A_PAGINA) and page D, each of the length the agency's
// record design gives its tag; further sheets of a page are marked "C".
//
// Pages whose routine is not built yet are left out of the file (and of
// what is expected here); once every page has its routine, every flagged
// page is checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/family_fixture.h"
#include "calc/slots.h"
#include "forms/design_lengths.h"
#include "forms/ficheren.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using calc::fixture::DataDir;


std::string Kind(std::string head, char kind) {
  head.resize(30, ' ');
  return head + kind;
}

struct Record {
  int tag = 0;
  char sheet = ' ';
  size_t length = 0;
};

// The page records of a file, in order; fails the test on a broken record.
std::vector<Record> Records(const std::string& file) {
  std::vector<Record> out;
  size_t at = EnvelopeStart().size();
  while (file.compare(at, 5, "<T100") == 0) {
    Record r;
    r.tag = std::stoi(file.substr(at + 5, 2));
    EXPECT_EQ(file.substr(at, 11), OpenTag(r.tag));
    r.sheet = file[at + 11];
    const size_t close = file.find(CloseTag(r.tag), at + 12);
    if (close == std::string::npos) {
      ADD_FAILURE() << "record " << r.tag << " is not closed";
      return out;
    }
    r.length = close - at - 12;
    out.push_back(r);
    at = close + 12;
  }
  EXPECT_EQ(file.substr(at), std::string(kClosing) + kLineEnd);
  return out;
}

// The tags the flags of a computed return ask for, in page order.
std::vector<int> ExpectedTags(const Session& s) {
  std::vector<int> tags;
  for (int page = 1; page <= 24; ++page) {
    if (s.A_PAGINA[static_cast<size_t>(page)].is_zero() || !PageRoutineOf(page)) continue;
    if (page == 1) {
      tags.insert(tags.end(), {1, 2});
    } else if (page == 20) {
      tags.insert(tags.end(), {22, 23});
    } else {
      tags.push_back(PageTag(page, s.MCOMUNIDAD));
    }
  }
  tags.push_back(35);
  return tags;
}

class CompleteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    s_.data_dir = d_.path();
    s_.root_dir = d_.path() + "/root";
    s_.areas = &d_.areas();
  }
  void Family(int f, int region, bool joint) {
    auto person = [&](int decl) {
      d_.Person(f, decl, [&](table::Table& t) {
        DataDir::Put(t.PutNumber("COMUNIDAD", region));
        DataDir::Text(t, "ELEDECLAR", joint ? "C" : "I");
        DataDir::Text(t, "TIPDECLAR", "O");
        DataDir::Text(t, "DECLANOM", "FAMILIA " + std::to_string(f));
        if (joint) DataDir::Text(t, "CONYUCLA", "+");
      });
    };
    person(0);
    person(1);
    if (joint) person(2);
    for (int d = 1; d <= (joint ? 2 : 1); ++d) Items(f, d);
  }
  // Items in every section of the form.
  void Items(int f, int d) {
    d_.Item(f, d, "A ", {{4, 30000.00_eur}, {2, 4000.00_eur}, {6, 500.00_eur}});
    d_.Item(f, d, "C1", {{8, 800.00_eur}, {16, 10.00_eur}});
    d_.Item(f, d, "C2", {{8, 100.00_eur}});
    d_.Item(f, d, "B ", {{1, 3000.00_eur}, {5, 1.00_eur}, {30, 200.00_eur}, {22, 100.00_eur}},
            "  1234567DF3813N0001AB");
    d_.Item(f, d, "F3", {{1, 900.00_eur}, {15, 100.00_eur}}, Kind("ACCIONES SA", '0'));
    d_.Item(f, d, "F3", {{1, 500.00_eur}, {5, 50.00_eur}}, Kind("A12345678", '8'));
    d_.Item(f, d, "F3", {{1, 50.00_eur}, {15, 20.00_eur}}, Kind("DERECHOS", 'D'));
    d_.Item(f, d, "F3", {{15, 30.00_eur}, {30, 30.00_eur}}, Kind("DT9", '8'));
    for (int i = 0; i < 3; ++i)
      d_.Item(f, d, "F3", {{1, 10000.00_eur}, {15, 1000.00_eur}, {27, 1.00_eur}},
              Kind("PISO " + std::to_string(i), '3'));
    d_.Item(f, d, "F3", {{15, 40.00_eur}}, Kind("PREMIO", '9'));
    d_.Item(f, d, "F4",
            {{2, 10.00_eur}, {3, 5.00_eur}, {7, 20.00_eur}, {23, 30.00_eur}, {11, 15.00_eur},
             {17, 12.00_eur}, {27, 8.00_eur}});
    d_.Item(f, d, "F5", {{1, 5.00_eur}, {13, 5.00_eur}, {7, 5.00_eur}});
    d_.Item(f, d, "J1",
            {{1, 2000.00_eur}, {2, 300.00_eur}, {7, 100.00_eur}, {13, 500.00_eur},
             {19, 200.00_eur}, {25, 100.00_eur}, {30, 50.00_eur}},
            std::string(45, ' ') + "12345678Z");
    d_.Item(f, d, "M4", {{3, 100.00_eur}, {4, 50.00_eur}});
    d_.Item(f, d, "M5", {{1, 20.00_eur}, {21, 10.00_eur}});
    d_.Item(f, d, "OD", {{2, 1000.00_eur}, {6, 2000.00_eur}, {12, 100.00_eur}},
            "HIPOTECA    01-02-10B12345678");
    d_.Item(f, d, "DC", {{26, 0.00_eur}}, Kind("FUSION", '2'));
    std::string da = "CASERO";
    da.resize(20, ' ');
    d_.Item(f, d, "DA", {{1, 30.00_eur}, {4, 40.00_eur}, {13, 50.00_eur}, {29, 600.00_eur}},
            da + "12345678Z");
    d_.Item(f, d, "  ", {}, "21000418450200051332", "BA");
  }

  DataDir d_;
  Session s_;
};

TEST_F(CompleteFiles, EveryFlaggedPageAndPageDWithTheDesignLengths) {
  struct Return {
    int family, region, declarant;
    bool joint;
  } returns[] = {{1, 9, 1, false}, {2, 17, 0, true}, {3, 8, 1, false}, {4, 2, 1, false},
                 {5, 18, 1, false}, {6, 16, 1, false}};
  for (const Return& ret : returns) Family(ret.family, ret.region, ret.joint);
  SubmissionRun run;
  run.MCANTIDAD = static_cast<int>(std::size(returns));
  for (const Return& ret : returns) {
    SCOPED_TRACE("family " + std::to_string(ret.family));
    FamilyBundle b;
    ASSERT_TRUE(ReadFamilyBundle(d_.areas(), ret.family, &b).ok());
    std::string path;
    ASSERT_TRUE(IMPRCONT(s_, b, ret.declarant, 'O', run, &path).ok());
    ++run.MCANTIDEC;
    std::string file;
    ASSERT_TRUE(os::ReadWholeFile(path, &file).ok());
    const std::vector<Record> records = Records(file);
    std::vector<int> tags;
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      EXPECT_EQ(r.length, design::Boxes(r.tag)) << "tag " << r.tag;
      const bool further = i > 0 && records[i - 1].tag == r.tag;
      EXPECT_EQ(r.sheet, further ? 'C' : ' ') << "tag " << r.tag;
      if (further) continue;
      // The rental annex follows the record of a group of regions.
      if (r.tag == 29 && !tags.empty() && tags.back() >= 24 && tags.back() <= 28) continue;
      tags.push_back(r.tag);
    }
    EXPECT_EQ(tags, ExpectedTags(s_));
    // The pages of this issue are all there: items in every section flag them.
    for (int page : {9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23, 24})
      EXPECT_FALSE(s_.A_PAGINA[static_cast<size_t>(page)].is_zero()) << "page " << page;
  }
}

}  // namespace
}  // namespace declarix::forms
