// The wealth-tax submission file (model 714) written from families in the
// tables: envelope and block lengths, continuation sheets, every kind of
// slot, debts and exempt items, Ceuta and Melilla, the limit against the
// income tax, a couple's common items at half, the register INTERPAT, and
// a return refused when a figure does not fit its box.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/family_fixture.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "forms/fichepat.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"
#include "store/schema.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using namespace calc::pat;
using calc::fixture::DataDir;

// Content lengths of the page blocks, page 1 to 11.
const std::map<int, size_t> kContent = {{1, 807},  {2, 1410}, {3, 1730}, {4, 2128},
                                        {5, 2065}, {6, 1305}, {7, 1742}, {8, 1778},
                                        {9, 390},  {10, 316}, {11, 127}};

struct Block {
  int page = 0;
  char mark = ' ';
  std::string content;  // the page's boxes, without the reserved blanks
};

// Splits a file into its blocks, checking the envelope, the tags and the
// reserved blanks on the way.
std::vector<Block> Blocks(const std::string& file, const std::string& language = "E") {
  std::vector<Block> out;
  const std::string start = WealthEnvelopeStart(language);
  EXPECT_EQ(file.substr(0, start.size()), start);
  size_t at = start.size();
  while (file.compare(at, 5, "<T714") == 0) {
    Block b;
    b.page = std::stoi(file.substr(at + 5, 2));
    EXPECT_EQ(file.substr(at, 11), WealthOpenTag(b.page));
    b.mark = file[at + 11];
    const size_t end = file.find(WealthCloseTag(b.page), at);
    EXPECT_NE(end, std::string::npos);
    const size_t reserved = b.page == 1 ? 286 : 300;
    const std::string body = file.substr(at + 12, end - at - 12);
    EXPECT_GE(body.size(), reserved);
    EXPECT_EQ(body.substr(body.size() - reserved), std::string(reserved, ' ')) << b.page;
    b.content = body.substr(0, body.size() - reserved);
    EXPECT_EQ(b.content.size(), kContent.at(b.page)) << "page " << b.page;
    at = end + 12;
    out.push_back(b);
  }
  EXPECT_EQ(file.substr(at), kWealthClosing);  // and nothing after it: no line end
  return out;
}

std::string Amount(Money m) {
  char b[32];
  if (m < Money()) {
    std::snprintf(b, sizeof b, "N%012lld", static_cast<long long>(-m.cents()));
  } else {
    std::snprintf(b, sizeof b, "%013lld", static_cast<long long>(m.cents()));
  }
  return b;
}

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Reads boxes one after another.
struct Reader {
  std::string text;
  size_t at = 0;
  std::string Take(size_t n) {
    std::string s = text.substr(at, n);
    at += n;
    return s;
  }
  std::string A() { return Take(13); }
};

class WealthFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    s_.data_dir = d_.path();
    s_.root_dir = d_.path() + "/root";
    s_.areas = &d_.areas();
    s_.MFECHA = Date::FromYmd(2019, 6, 14);
  }

  using Fill = std::function<void(table::Table&)>;
  // A family whose wealth return is finished, region 5; `more` adds fields
  // to the head record (0) and the declarant records.
  void Family(int n, int declarants, const std::function<void(int, table::Table&)>& more = {}) {
    for (int d = 0; d <= declarants; ++d) {
      d_.Person(n, d, [&, d](table::Table& t) {
        DataDir::Put(t.PutNumber("COMUNIDAD", 5));
        DataDir::Text(t, "DECLANOM", d == 2 ? "PEREZ RUIZ MARIA" : "GARCIA LOPEZ JUAN");
        DataDir::Text(t, "DECLADNI", d == 2 ? " 50000000R" : " 12345678Z");
        DataDir::Text(t, "PATIMPRES", "- ");
        DataDir::Text(t, "ELEDECLAR", "I");
        if (d == 0 && declarants >= 2) DataDir::Text(t, "CONYUCLA", "+");
        if (more) more(d, t);
      });
    }
  }

  // Prepares the family's files and returns declarant -> file bytes.
  std::map<int, std::string> Prepare(int family, const std::string& keys,
                                     WealthOutcome* outcome = nullptr) {
    WealthOutcome local;
    WealthOutcome& o = outcome ? *outcome : local;
    EXPECT_TRUE(PrepareWealthFiles(s_, family, keys, nullptr, &o).ok());
    std::map<int, std::string> files;
    for (char k : keys) {
      const int d = k - '0';
      std::string bytes;
      if (os::ReadWholeFile(WealthSubmissionDir(s_.root_dir) + "/" + WealthFileName(family, d), &bytes)
              .ok())
        files[d] = bytes;
    }
    return files;
  }

  // The liquidation as calc-wealth computes it.
  Session Computed(int family, int decl) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamilyRecords(d_.areas(), family, &f).ok());
    std::vector<calc::WealthItem> items;
    EXPECT_TRUE(calc::ReadWealthReturnItems(d_.areas(), f, decl, &items).ok());
    Session out;
    calc::ComputeWealthReturn(out, f, decl, items);
    return out;
  }

  std::vector<std::string> Register() {
    std::vector<std::string> out;
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::Open(d_.File(store::kInterpat), table::OpenMode::kShared, &t).ok());
    for (bool ok = t->GoTop().ok(); ok && !t->Eof(); ok = t->Skip(1).ok()) {
      std::string v;
      EXPECT_TRUE(t->GetString("TEXTO", &v).ok());
      out.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
    }
    return out;
  }

  static std::vector<Block> OfPage(const std::vector<Block>& all, int page) {
    std::vector<Block> out;
    for (const Block& b : all)
      if (b.page == page) out.push_back(b);
    return out;
  }

  DataDir d_;
  Session s_;
};

// Names, the envelope with the language of the settings, the month in
// Spanish.
TEST(WealthFormat, NamesEnvelopeAndMonths) {
  EXPECT_EQ(WealthFileName(7, 1), "714007_1.PAT");
  EXPECT_EQ(WealthRegisterText(7, 2), "\\AEAT\\714\\714007_2.PAT");
  for (const auto& [lang, code] : std::vector<std::pair<std::string, char>>{
           {"E", 'E'}, {"C", 'C'}, {"G", 'G'}, {"V", 'V'}, {"X", 'E'}, {"", 'E'}}) {
    const std::string e = WealthEnvelopeStart(lang);
    ASSERT_EQ(e.size(), 328u);
    EXPECT_EQ(e.substr(0, 22), "<T714020180A0000><AUX>");
    EXPECT_EQ(e.substr(22, 30), std::string(30, ' '));
    EXPECT_EQ(e[52], code) << lang;
    EXPECT_EQ(e.substr(53, 39), std::string(39, ' '));
    EXPECT_EQ(e.substr(92, 4), "1.00");
    EXPECT_EQ(e.substr(100, 9), kDeveloperNif);
    EXPECT_EQ(e.substr(322), "</AUX>");
  }
  EXPECT_STREQ(SpanishMonth(1), "ENERO");
  EXPECT_STREQ(SpanishMonth(9), "SEPTIEMBRE");
  EXPECT_STREQ(SpanishMonth(12), "DICIEMBRE");
}

// One declarant, worked by hand: a dwelling of 450,000 (300,000 exempt),
// nine other urban properties (two sheets of page 02), thirteen accounts
// (two sheets of page 04), exempt business assets and participations, a
// debt, assets in Ceuta and Melilla, the limit against the income tax and a
// bank account.
TEST_F(WealthFiles, HandWorkedSingleDeclarant) {
  Family(1, 1, [](int d, table::Table& t) {
    if (d != 1) return;
    DataDir::Amount(t, "BASECEU", 100000.00_eur);
    DataDir::Amount(t, "PATGENER", 2000.00_eur);
    DataDir::Amount(t, "PATCUOTR", 500.00_eur);
    DataDir::Text(t, "DECLADIS", "3");
  });
  d_.Wealth(1, 1, "A ", 450000.00_eur,
            Pad("PH" + Pad("1234567AB1234C0001", 20) + "CALLE MAYOR 1 MADRID", 59) + "V");
  for (int i = 1; i <= 9; ++i)
    d_.Wealth(1, 1, "A ", 100000.00_eur,
              Pad("PVREF" + std::to_string(i), 22) + Pad("PISO " + std::to_string(i), 37) + "C");
  for (int i = 1; i <= 13; ++i)
    d_.Wealth(1, 1, "D ", 10000.00_eur, Pad("BANCO " + std::to_string(i), 38) + "ES00" + std::to_string(i));
  d_.Wealth(1, 1, "C3", 20000.00_eur, Pad("NAVE INDUSTRIAL", 27) + "A01234U" + Pad("REF NAVE", 20));
  d_.Wealth(1, 1, "F5", 30000.00_eur, Pad("SOCIEDAD FAMILIAR SL", 47) + " 50.00 25.00");
  d_.Wealth(1, 1, "DE", 50000.00_eur, "PRESTAMO HIPOTECARIO");
  d_.Wealth(1, 1, "BA", Money(), "9121000418450200051332");

  const auto files = Prepare(1, "1");
  ASSERT_EQ(files.count(1), 1u);
  const std::vector<Block> blocks = Blocks(files.at(1));
  std::vector<int> order;
  for (const Block& b : blocks) order.push_back(b.page);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 3, 4, 4, 6, 8, 9, 10, 11}));
  const Session c = Computed(1, 1);
  // By hand: A 450,000 + 900,000 - 300,000; assets 1,180,000; base
  // 1,130,000; liquid base 430,000; full tax 835.63 + 95,747.12 x 0.5 % =
  // 1,314.37; the limit 60 % of 2,000 = 1,200 against 500 + 1,314.37 leaves
  // an excess of 614.37 (below 80 % of the tax), so 700.00; Ceuta and
  // Melilla 100,000 x 1,314.37 / 1,130,000 = 116.32, 75 % 87.24; to pay
  // 612.76.
  EXPECT_EQ(c.A_LIQUIPAT[kKeyA], 1050000.00_eur);
  EXPECT_EQ(c.MCUOINT, 1314.37_eur);
  EXPECT_EQ(c.MCUOEFE, 700.00_eur);
  EXPECT_EQ(c.MDEDCEU, 87.24_eur);
  EXPECT_EQ(c.MCUOING, 612.76_eur);

  {  // Page 01.
    Reader r{OfPage(blocks, 1)[0].content};
    EXPECT_EQ(r.Take(1), "U");  // to pay, with an account
    EXPECT_EQ(r.Take(9), "12345678Z");
    EXPECT_EQ(r.Take(80), Pad("GARCIA LOPEZ JUAN", 80));
    EXPECT_EQ(r.Take(6), "20180A");
    EXPECT_EQ(r.Take(2), "00");  // disability counted only in some regions
    EXPECT_EQ(r.Take(1), "0");
    r.Take(541);
    EXPECT_EQ(r.Take(5), "00000");
    r.Take(20 + 13 + 1);
    EXPECT_EQ(r.Take(2), "05");
    EXPECT_EQ(r.Take(1), "0");
    r.Take(9 + 32 + 20);
    EXPECT_EQ(r.Take(2), "14");
    EXPECT_EQ(r.Take(10), "JUNIO     ");
    EXPECT_EQ(r.Take(4), "2019");
  }
  {  // Page 02: sheet 1 the dwelling, urban items 1 to 7 and the totals.
    const std::vector<Block> p2 = OfPage(blocks, 2);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[0].mark, ' ');
    EXPECT_EQ(p2[1].mark, 'C');
    Reader r{p2[0].content};
    EXPECT_EQ(r.Take(1), "1");
    EXPECT_EQ(r.Take(1 + 20 + 1 + 33),
              "P" + Pad("1234567AB1234C0001", 20) + "V" + Pad("CALLE MAYOR 1 MADRID", 33));
    EXPECT_EQ(r.A(), Amount(450000.00_eur));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Take(68), std::string(55, ' ') + Amount(Money()));
    EXPECT_EQ(r.A(), Amount(450000.00_eur));
    EXPECT_EQ(r.A(), Amount(300000.00_eur));
    EXPECT_EQ(r.A(), Amount(150000.00_eur));
    for (int i = 1; i <= 7; ++i) {
      EXPECT_EQ(r.Take(56), "PV" + Pad("REF" + std::to_string(i), 20) + "C" +
                                Pad("PISO " + std::to_string(i), 33));
      EXPECT_EQ(r.A(), Amount(100000.00_eur));
    }
    EXPECT_EQ(r.A(), Amount(900000.00_eur));   // urban without the dwelling
    EXPECT_EQ(r.A(), Amount(1050000.00_eur));  // class A
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Take(72), std::string(59, ' ') + Amount(Money()));
    EXPECT_EQ(r.A(), Amount(Money()));
    // Sheet 2: items 8 and 9, five empty slots, zero totals.
    Reader r2{p2[1].content};
    EXPECT_EQ(r2.Take(1), "1");
    r2.Take(4 * 68);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r2.A(), Amount(Money()));
    EXPECT_EQ(r2.Take(56), "PVREF8" + std::string(16, ' ') + "C" + Pad("PISO 8", 33));
    r2.A();
    EXPECT_EQ(r2.Take(56), "PVREF9" + std::string(16, ' ') + "C" + Pad("PISO 9", 33));
    EXPECT_EQ(r2.A(), Amount(100000.00_eur));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r2.Take(69), std::string(56, ' ') + Amount(Money()));
    EXPECT_EQ(r2.A(), Amount(Money()));
    EXPECT_EQ(r2.A(), Amount(Money()));
  }
  {  // Page 03: the exempt business assets (C3) with zero C1 and C2.
    Reader r{OfPage(blocks, 3)[0].content};
    r.Take(1 + 7 * 72 + 13 + 5 * 69 + 13);
    EXPECT_EQ(r.A(), Amount(Money()));
    EXPECT_EQ(r.Take(56), "A0123U" + Pad("REF NAVE", 20) + " " + Pad("NAVE INDUSTRIAL", 29));
    EXPECT_EQ(r.A(), Amount(20000.00_eur));
  }
  {  // Page 04: twelve accounts on sheet 1, the thirteenth on sheet 2.
    const std::vector<Block> p4 = OfPage(blocks, 4);
    ASSERT_EQ(p4.size(), 2u);
    Reader r{p4[0].content};
    EXPECT_EQ(r.Take(1), "1");
    EXPECT_EQ(r.Take(61), Pad("BANCO 1", 41) + Pad("ES001", 20));
    r.Take(13 + 11 * 74);
    EXPECT_EQ(r.A(), Amount(130000.00_eur));
    Reader r2{p4[1].content};
    r2.Take(1);
    EXPECT_EQ(r2.Take(61), Pad("BANCO 13", 41) + Pad("ES0013", 20));
    EXPECT_EQ(r2.A(), Amount(10000.00_eur));
  }
  {  // Page 06: the exempt participations with their percentages.
    Reader r{OfPage(blocks, 6)[0].content};
    r.Take(1 + 4 * 75 + 13 + 3 * 85 + 13);
    EXPECT_EQ(r.Take(62), Pad("SOCIEDAD FAMILIAR SL", 62));
    EXPECT_EQ(r.Take(5), "05000");
    EXPECT_EQ(r.Take(5), "02500");
    EXPECT_EQ(r.A(), Amount(30000.00_eur));
  }
  {  // Page 08: the debt.
    Reader r{OfPage(blocks, 8)[0].content};
    r.Take(1 + 12 * 75 + 3 * 13);
    EXPECT_EQ(r.Take(62), Pad("PRESTAMO HIPOTECARIO", 62));
    EXPECT_EQ(r.A(), Amount(50000.00_eur));
  }
  {  // Page 09: the totals, against calc-wealth.
    Reader r{OfPage(blocks, 9)[0].content};
    std::vector<Money> want = {c.A_LIQUIPAT[1], c.A_LIQUIPAT[2], c.A_LIQUIPAT[3] + c.A_LIQUIPAT[4]};
    for (int k = 6; k <= 12; ++k) want.push_back(c.A_LIQUIPAT[static_cast<size_t>(k)]);
    for (int k = 14; k <= 22; ++k) want.push_back(c.A_LIQUIPAT[static_cast<size_t>(k)]);
    for (Money m : {c.MTOTBIE, c.A_LIQUIPAT[23], c.MBASIMP, c.MDEDGEN, c.MBASLIQ, c.MSUMVIVHAB,
                    c.MSUMVIVEXE, c.A_LIQUIPAT[5], c.A_LIQUIPAT[24], c.A_LIQUIPAT[13], c.MBIENEXTR})
      want.push_back(m);
    ASSERT_EQ(want.size(), 30u);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(r.A(), Amount(want[i])) << "amount " << i + 1;
    EXPECT_EQ(c.MTOTBIE, 1180000.00_eur);
    EXPECT_EQ(c.MBASLIQ, 430000.00_eur);
  }
  {  // Page 10: the tax with the limit and Ceuta and Melilla.
    Reader r{OfPage(blocks, 10)[0].content};
    for (Money m : {1314.37_eur, 2000.00_eur, Money(), Money(), 1200.00_eur, 500.00_eur, Money(),
                    1314.37_eur, 1814.37_eur, 614.37_eur, 1051.50_eur, 700.00_eur})
      EXPECT_EQ(r.A(), Amount(m));
    EXPECT_EQ(r.Take(4), "0000");  // no tax paid abroad
    for (Money m : {Money(), Money(), Money(), 100000.00_eur, 116.32_eur, 87.24_eur, 612.76_eur,
                    Money(), Money(), 612.76_eur, Money(), Money()})
      EXPECT_EQ(r.A(), Amount(m));
  }
  {  // Page 11: to pay by the account.
    Reader r{OfPage(blocks, 11)[0].content};
    for (Money m : {1180000.00_eur, 1130000.00_eur, 430000.00_eur, 1314.37_eur, 612.76_eur, Money(),
                    612.76_eur})
      EXPECT_EQ(r.A(), Amount(m));
    EXPECT_EQ(r.Take(1), "3");
    EXPECT_EQ(r.Take(34), Pad("ES9121000418450200051332", 34));
    EXPECT_EQ(r.Take(1), "0");
  }
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\714\\714001_1.PAT"}));
}

// A couple: the common items come first on each spouse's sheets at half
// (amounts inside the text and percentages too, the annuity not), then the
// declarant's own; a return with nothing to pay.
TEST_F(WealthFiles, CoupleWithCommonItemsAtHalf) {
  Family(2, 2, [](int d, table::Table& t) {
    if (d == 0) DataDir::Text(t, "REGIMMAT", "G");
    if (d == 0) DataDir::Text(t, "HIJO1CLA", "+");
    if (d == 1) DataDir::Text(t, "CONYUDNI", " 50000000R");
  });
  d_.Person(2, 3, [](table::Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 5));
    DataDir::Text(t, "DECLANOM", "GARCIA PEREZ ANA");
  });
  d_.Wealth(2, 3, "O ", 700.00_eur, "SELLOS");
  d_.Wealth(2, 0, "D ", 10000.00_eur, Pad("CUENTA COMUN", 38) + "ES01");
  d_.Wealth(2, 1, "D ", 2000.00_eur, Pad("CUENTA PROPIA", 38) + "ES02");
  d_.Wealth(2, 0, "K ", 8000.00_eur, "UREFCAT" + std::string(14, ' ') + Pad("USUFRUCTO", 25) + "  20000.00");
  d_.Wealth(2, 0, "F6", 3000.00_eur, Pad("PARTICIPACION", 47) + " 50.00100.00");
  d_.Wealth(2, 0, "H ", 6000.00_eur, Pad("RENTA VITALICIA", 40) + "V   1200.00");

  const auto files = Prepare(2, "12");
  ASSERT_EQ(files.size(), 2u);
  for (int decl : {1, 2}) {
    SCOPED_TRACE(decl);
    const std::vector<Block> blocks = Blocks(files.at(decl));
    const Session c = Computed(2, decl);
    Reader p4{OfPage(blocks, 4)[0].content};
    p4.Take(1);
    EXPECT_EQ(p4.Take(61), Pad("CUENTA COMUN", 41) + Pad("ES01", 20));
    EXPECT_EQ(p4.A(), Amount(5000.00_eur));
    if (decl == 1) {
      EXPECT_EQ(p4.Take(61), Pad("CUENTA PROPIA", 41) + Pad("ES02", 20));
      EXPECT_EQ(p4.A(), Amount(2000.00_eur));
    }
    Reader p6{OfPage(blocks, 6)[0].content};
    p6.Take(1 + 4 * 75 + 13);
    EXPECT_EQ(p6.Take(62), Pad("PARTICIPACION", 62));
    EXPECT_EQ(p6.Take(10), "0250005000");
    EXPECT_EQ(p6.A(), Amount(1500.00_eur));
    p6.Take(2 * 85 + 13 + 3 * 85 + 13 + 3 * 75 + 13);
    EXPECT_EQ(p6.Take(42), Pad("RENTA VITALICIA", 41) + "V");
    EXPECT_EQ(p6.A(), Amount(1200.00_eur));  // the annuity is not halved
    EXPECT_EQ(p6.A(), Amount(3000.00_eur));
    Reader p7{OfPage(blocks, 7)[0].content};
    p7.Take(1 + 8 * 75 + 13 + 6 * 75 + 13);
    EXPECT_EQ(p7.Take(43), "UREFCAT" + std::string(15, ' ') + Pad("USUFRUCTO", 21));
    EXPECT_EQ(p7.A(), Amount(10000.00_eur));
    EXPECT_EQ(p7.A(), Amount(4000.00_eur));
    // Page 01: the regime of the couple, nothing to pay.
    Reader p1{OfPage(blocks, 1)[0].content};
    EXPECT_EQ(p1.Take(1), "N");
    p1.Take(9 + 80 + 6 + 2 + 1 + 541 + 1 + 1 + 2 + 1 + 20 + 13);
    EXPECT_EQ(p1.Take(1), decl == 1 ? "5" : " ");
    // Page 11: the zero-result variant.
    Reader p11{OfPage(blocks, 11)[0].content};
    for (Money m : {c.MTOTBIE, c.MBASIMP, c.MBASLIQ, c.MCUOINT, c.MCUOING, Money(), Money()})
      EXPECT_EQ(p11.A(), Amount(m));
    EXPECT_EQ(p11.Take(36), "0" + std::string(34, ' ') + "1");
  }
  // The child who files gets none of the couple's items.
  const auto child = Prepare(2, "3");
  std::vector<int> order;
  for (const Block& b : Blocks(child.at(3))) order.push_back(b.page);
  EXPECT_EQ(order, (std::vector<int>{1, 8, 9, 10, 11}));
  EXPECT_EQ(Computed(2, 3).MTOTBIE, 700.00_eur);
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\714\\714002_1.PAT",
                                                  "\\AEAT\\714\\714002_2.PAT",
                                                  "\\AEAT\\714\\714002_3.PAT"}));
}

// Street numbers, the foreign address, and the previous result of a
// complementary return.
TEST_F(WealthFiles, AddressesAndComplementaryReturn) {
  struct Case {
    const char* numervia;
    std::string kind_number_qualifier;
  } cases[] = {{"KM12", "KM 00012   "},   {"KM 12", "KM 00000   "}, {"S/N", "S N00000   "},
               {"12 BIS", "NUM00012   "}, {"7B", "NUM00007   "},   {"LOCAL", "OTR00000ANT"}};
  int family = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numervia);
    Family(family, 1, [&](int d, table::Table& t) {
      if (d == 0) {
        DataDir::Text(t, "NUMERVIA", c.numervia);
        DataDir::Text(t, "CODIGPOS", "28001");
        DataDir::Text(t, "MUNIC", "MADRID");
      }
      if (d == 1) DataDir::Amount(t, "CUOTAEFE", 100.00_eur);
    });
    d_.Wealth(family, 1, "O ", 5000.00_eur, "CUADRO");
    const auto files = Prepare(family, "1");
    ASSERT_EQ(files.count(1), 1u);
    const std::vector<Block> blocks = Blocks(files.at(1));
    Reader r{OfPage(blocks, 1)[0].content};
    EXPECT_EQ(r.Take(1), "N");
    r.Take(9 + 80 + 6 + 2 + 1);
    r.Take(5 + 5 + 50);
    EXPECT_EQ(r.Take(11), c.kind_number_qualifier);
    r.Take(6 + 9 + 70);
    EXPECT_EQ(r.Take(10), "2800100000");
    r.Take(30);
    EXPECT_EQ(r.Take(2), "28");
    r.Take(20 + 294 + 28 + 1 + 1 + 1 + 2 + 1 + 20 + 13 + 1 + 2);
    EXPECT_EQ(r.Take(1), "1");  // a complementary return
    r.Take(9 + 32 + 20 + 2 + 10 + 4 + 21 + 13 + 1);
    EXPECT_EQ(r.A(), Amount(100.00_eur));
    ++family;
  }
  // Non-resident with a country: the foreign address block.
  Family(30, 1, [](int d, table::Table& t) {
    if (d == 0) {
      DataDir::Text(t, "DECLAEXT", "1");
      DataDir::Text(t, "NOMBRVIA", "RUE DE RIVOLI");
      DataDir::Text(t, "NUMERVIA", "10");
      DataDir::Text(t, "MUNIC", "PARIS");
    }
    if (d == 1) DataDir::Text(t, "DECLAPAIC", "FR");
  });
  d_.Wealth(30, 1, "A ", 300000.00_eur, "PVREF");
  const auto files = Prepare(30, "1");
  const std::vector<Block> blocks = Blocks(files.at(1));
  Reader r{OfPage(blocks, 1)[0].content};
  r.Take(1 + 9 + 80 + 6 + 2 + 1);
  EXPECT_EQ(r.Take(218), std::string(5, ' ') + "00000" + std::string(53, ' ') + "00000" +
                             std::string(88, ' ') + "0000000000" + std::string(30, ' ') + "00" +
                             std::string(20, ' '));
  EXPECT_EQ(r.Take(50), Pad("RUE DE RIVOLI 10", 50));
  r.Take(40);
  EXPECT_EQ(r.Take(30), Pad("PARIS", 30));
  r.Take(100 + 10 + 30 + 30);
  EXPECT_EQ(r.Take(2), "FR");
  r.Take(30);
  EXPECT_EQ(r.Take(1), "1");  // the family's NIF reads as a number
  EXPECT_EQ(r.Take(4), "1000");  // non-resident mark 1, mark 2, "00"
  r.Take(1 + 20 + 13 + 1);
  EXPECT_EQ(r.Take(2), "00");  // no region for a non-resident
}

// A figure that does not fit its box refuses the file (here more sheets
// than the one-digit count holds): no file, nothing in the register, no
// temporary file left; the other declarant is written.
TEST_F(WealthFiles, FigureTooWideRefusesTheFile) {
  Family(3, 2);
  for (int i = 0; i < 61; ++i) d_.Wealth(3, 1, "O ", 10.00_eur, "OBJETO " + std::to_string(i));
  d_.Wealth(3, 2, "O ", 10.00_eur, "OBJETO");
  WealthOutcome outcome;
  const auto files = Prepare(3, "12", &outcome);
  EXPECT_EQ(files.count(1), 0u);
  EXPECT_EQ(files.count(2), 1u);
  ASSERT_EQ(outcome.failed.size(), 1u);
  EXPECT_EQ(outcome.failed[0].first, 1);
  EXPECT_TRUE(outcome.Failed(1));
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\714\\714003_2.PAT"}));
  for (const auto& e : std::filesystem::directory_iterator(WealthSubmissionDir(s_.root_dir)))
    EXPECT_EQ(e.path().extension(), ".PAT") << e.path();
}

// A family with items of every class: every page is written and every
// sheet has its length; page 09 carries the slots as calc-wealth.
TEST_F(WealthFiles, EveryClass) {
  Family(4, 1);
  for (const char* k : {"A ", "B ", "C1", "C2", "C3", "D ", "E1", "E2", "F1", "F2", "F3", "F4", "F5",
                        "F6", "G ", "H ", "I ", "J ", "K ", "L ", "M ", "N ", "O ", "DE"})
    d_.Wealth(4, 1, k, 1000.00_eur, std::string("BIEN ") + k);
  const auto files = Prepare(4, "1");
  const std::vector<Block> blocks = Blocks(files.at(1));
  std::vector<int> order;
  for (const Block& b : blocks) order.push_back(b.page);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  const Session c = Computed(4, 1);
  Reader r{OfPage(blocks, 9)[0].content};
  EXPECT_EQ(r.A(), Amount(c.A_LIQUIPAT[1]));
  EXPECT_EQ(r.A(), Amount(c.A_LIQUIPAT[2]));
  EXPECT_EQ(r.A(), Amount(2000.00_eur));
}

// Every class with one item more than a sheet holds: every item page takes
// two sheets, and on the second each section starts with its last item,
// followed by empty slots, and its totals are zero (the page-03 sum of C1
// and C2 excepted).
TEST_F(WealthFiles, EveryClassOnContinuationSheets) {
  struct Section {
    const char* clave;
    char use;  // class A: "H" dwelling, "V" other
    int slots, width, totals;
    std::string empty;
    bool every_sheet = false;
  };
  const std::string zero = Amount(Money());
  auto blank = [&](int n) { return std::string(static_cast<size_t>(n), ' ') + zero; };
  const std::map<int, std::vector<Section>> pages = {
      {2, {{"A ", 'H', 4, 68, 3, blank(55)}, {"A ", 'V', 7, 69, 1, blank(56)},
           {nullptr, ' ', 0, 0, 1, ""}, {"B ", ' ', 8, 72, 1, blank(59)}}},
      {3, {{"C1", ' ', 7, 72, 1, blank(59)}, {"C2", ' ', 5, 69, 1, blank(56)},
           {nullptr, ' ', 0, 0, 1, "", true}, {"C3", ' ', 12, 69, 1, blank(56)}}},
      {4, {{"D ", ' ', 12, 74, 1, blank(61)}, {"E1", ' ', 10, 75, 1, blank(62)},
           {"E2", ' ', 6, 75, 1, blank(62)}}},
      {5, {{"F1", ' ', 10, 75, 1, blank(62)}, {"F2", ' ', 13, 75, 1, blank(62)},
           {"F3", ' ', 4, 75, 1, blank(62)}}},
      {6, {{"F4", ' ', 4, 75, 1, blank(62)}, {"F6", ' ', 3, 85, 1, blank(62).insert(62, "0000000000")},
           {"F5", ' ', 3, 85, 1, blank(62).insert(62, "0000000000")}, {"G ", ' ', 3, 75, 1, blank(62)},
           {"H ", ' ', 3, 68, 1, blank(42) + zero}}},
      {7, {{"I ", ' ', 8, 75, 1, blank(62)}, {"J ", ' ', 6, 75, 1, blank(62)},
           {"K ", ' ', 6, 69, 1, blank(43) + zero}, {"L ", ' ', 3, 75, 1, blank(62)}}},
      {8, {{"M ", ' ', 3, 75, 1, blank(62)}, {"N ", ' ', 3, 75, 1, blank(62)},
           {"O ", ' ', 6, 75, 1, blank(62)}, {"DE", ' ', 11, 75, 1, blank(62)}}},
  };
  Family(20, 1);
  for (const auto& [page, sections] : pages) {
    for (const Section& sec : sections) {
      if (!sec.clave) continue;
      for (int n = 1; n <= sec.slots + 1; ++n) {
        std::string texto = "P" + std::string(1, sec.use == ' ' ? 'X' : sec.use) + "ITEM " +
                            std::to_string(n);
        d_.Wealth(20, 1, sec.clave, Money::Units(n), texto);
      }
    }
  }
  const auto files = Prepare(20, "1");
  ASSERT_EQ(files.count(1), 1u);
  const std::vector<Block> blocks = Blocks(files.at(1));
  for (const auto& [page, sections] : pages) {
    SCOPED_TRACE(page);
    const std::vector<Block> sheets = OfPage(blocks, page);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].content[0], '1');
    EXPECT_EQ(sheets[1].mark, 'C');
    Reader r{sheets[1].content};
    EXPECT_EQ(r.Take(1), "1");
    for (const Section& sec : sections) {
      if (sec.slots > 0) {
        SCOPED_TRACE(std::string(sec.clave) + sec.use);
        const std::string last = r.Take(static_cast<size_t>(sec.width));
        EXPECT_EQ(last.substr(last.size() - 13), Amount(Money::Units(sec.slots + 1)));
        for (int k = 2; k <= sec.slots; ++k) EXPECT_EQ(r.Take(static_cast<size_t>(sec.width)), sec.empty);
      }
      for (int t = 0; t < sec.totals; ++t) {
        if (sec.every_sheet) {
          EXPECT_NE(r.A(), zero);
        } else {
          EXPECT_EQ(r.A(), zero);
        }
      }
    }
    EXPECT_EQ(r.at, r.text.size());
  }
}

}  // namespace
}  // namespace declarix::forms
