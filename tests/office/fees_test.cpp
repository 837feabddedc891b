// Invoices of the office: the totals and their rounding, preparation
// through the screen (typed number, prepared only, refused numbers, the
// concept table), numbering by two workstations at once, the invoice list
// and the invoice form on the text route.

#include "office/fees.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "office/finish_fixture.h"
#include "office/reddespa.h"
#include "platform/os/file.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Station;
using testing::TempDir;

FeeLine L(const char* text, const char* iva, const char* ret, Money amount) {
  FeeLine l;
  l.text = text;
  l.text.resize(kConceptWidth, ' ');
  l.iva = iva;
  l.ret = ret;
  l.amount = amount;
  return l;
}

// ---- Totals ------------------------------------------------------------------------------

struct TotalsCase {
  const char* name;
  std::array<FeeLine, 3> lines;
  Money base, iva_base, iva, ret_base, ret, total;
};

TEST(InvoiceTotals, EveryKindOfLine) {
  const TotalsCase cases[] = {
      {"three lines: VAT only, both, neither",
       {L("A", "+", "-", 100.00_eur), L("B", "+", "+", 50.00_eur), L("C", "-", "-", 30.00_eur)},
       180.00_eur, 150.00_eur, 31.50_eur, 50.00_eur, 7.50_eur, 204.00_eur},
      // 12.50 x 21 % = 2.625 -> 2.63; 12.50 x 15 % = 1.875 -> 1.88.
      {"rounding half away from zero", {L("A", "+", "+", 12.50_eur), FeeLine(), FeeLine()},
       12.50_eur, 12.50_eur, 2.63_eur, 12.50_eur, 1.88_eur, 13.25_eur},
      // 0.02 x 21 % = 0.0042 -> 0.00.
      {"a tiny base rounds to nothing", {L("A", "+", "-", 0.02_eur), FeeLine(), FeeLine()},
       0.02_eur, 0.02_eur, 0.00_eur, 0.00_eur, 0.00_eur, 0.02_eur},
      {"a line without VAT nor withholding", {L("A", "-", "-", 45.50_eur), FeeLine(), FeeLine()},
       45.50_eur, 0.00_eur, 0.00_eur, 0.00_eur, 0.00_eur, 45.50_eur},
      {"a zero invoice", {L("A", "+", "+", 0.00_eur), FeeLine(), FeeLine()}, 0.00_eur, 0.00_eur,
       0.00_eur, 0.00_eur, 0.00_eur, 0.00_eur},
      {"a line of 0 among others adds nothing",
       {L("A", "+", "+", 60.00_eur), L("B", "+", "+", 0.00_eur), FeeLine()}, 60.00_eur,
       60.00_eur, 12.60_eur, 60.00_eur, 9.00_eur, 63.60_eur},
      // A blank line (no concept) is not an invoice line even with an amount.
      {"a blank line does not count", {FeeLine(), L("B", "+", "-", 10.00_eur), FeeLine()},
       10.00_eur, 10.00_eur, 2.10_eur, 0.00_eur, 0.00_eur, 12.10_eur},
  };
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<FeeLine, 3> lines = c.lines;
    if (std::string(c.name) == "a blank line does not count") lines[0].amount = 99.00_eur;
    const InvoiceTotals t = SumInvoice(lines, 21, 15);
    EXPECT_EQ(t.base, c.base);
    EXPECT_EQ(t.iva_base, c.iva_base);
    EXPECT_EQ(t.iva, c.iva);
    EXPECT_EQ(t.ret_base, c.ret_base);
    EXPECT_EQ(t.ret, c.ret);
    EXPECT_EQ(t.total, c.total);
  }
}

TEST(InvoiceText, LayoutOfAFeeLine) {
  const std::string t =
      FeeLineText(12, Date::FromYmd(2019, 5, 3), L("ESTUDIO", "+", "-", 30.00_eur));
  ASSERT_EQ(t.size(), 70u);
  EXPECT_EQ(t.substr(0, 4), "  12");
  EXPECT_EQ(t.substr(4, 8), "03-05-19");
  EXPECT_EQ(t.substr(12, 16), std::string(16, ' '));
  EXPECT_EQ(t.substr(28, 30), "ESTUDIO" + std::string(23, ' '));
  EXPECT_EQ(t.substr(58, 2), "+-");
  EXPECT_EQ(FeeLineNumber(t), 12);
  EXPECT_EQ(FeeLineDate(t), Date::FromYmd(2019, 5, 3));
  EXPECT_EQ(FeeLineNumber(FeeLineText(0, Date(), FeeLine())), 0);
}

// ---- Screens and tables -------------------------------------------------------------------

class FeesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_ = std::make_unique<Station>(dir_.path());
    st_->Start();
    w().s().MFECHA = Date::FromYmd(2019, 5, 20);
    w().s().mem.MMEMIVA = 21;
    w().s().mem.MMEMRET = 15;
    w().s().mem.MMEMNUMERO = 0;
    w().s().mem.MMEMFECHA = Date();
    ASSERT_TRUE(shell::SaveSettings(w().s()).ok());
    w().AddFamily(1, {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}},
                  {{"CODIGVIA", "CL"}, {"NOMBRVIA", "MAYOR"}, {"NUMERVIA", "5"},
                   {"CODIGPOS", "28001"}, {"MUNIC", "MADRID"}, {"PROVI", "MADRID"}});
    w().AddFamily(2, {{0, "PEREZ RUIZ ANA"}, {1, "PEREZ RUIZ ANA"}});
  }
  Station& w() { return *st_; }

  // Family `family` chosen as finishing chooses it.
  void Choose(int family) {
    w().s().MNUMERO = family;
    w().s().MMENUDECLA = "1";
    ASSERT_TRUE(store::SeekFamily(w().areas(), family));
    w().s().MREGISLIS = w().areas().At(store::kAreaLista)->RecNo();
  }

  Invoice Load(int family, int decl) {
    Invoice inv;
    EXPECT_TRUE(LoadInvoice(w().areas(), family, decl, 0, Date(), &inv).ok());
    return inv;
  }

  int64_t CounterOnDisk() {
    Settings m;
    EXPECT_TRUE(shell::LoadSettings(dir_.path() + "/" + shell::kSettingsFile, &m).ok());
    return m.MMEMNUMERO.value_or(-1);
  }

  // An invoice written straight into the table.
  void Prepared(int family, int decl, int number, std::array<FeeLine, 3> lines,
                Date date = Date::FromYmd(2019, 5, 20)) {
    Invoice inv;
    inv.family = family;
    inv.decl = decl;
    inv.number = number;
    inv.date = date;
    inv.lines = lines;
    ASSERT_TRUE(SaveInvoice(w().areas(), inv).ok());
  }

  TempDir dir_;
  std::unique_ptr<Station> st_;
};

TEST_F(FeesTest, PreparationWithANumberSavesTheLinesAndMovesTheCounter) {
  Choose(1);
  // Declarant 1; number 5 on 21-05-19; payment; concept 3 of the table
  // (its flags and amount), then a typed line without VAT; the third line
  // left blank; accepted.
  w().Keys({"1", "5", "<Enter>", "210519", "EFECTIVO", "<Enter>", "3", "<Enter>", "<Enter>",
            "<Enter>", "<Enter>", "<Enter>", "Desplazamiento", "<Enter>", "-", "-", "12.50",
            "<Enter>", "<Enter>", "<Enter>", "-"});
  PREPAFAC(w().sh());
  const Invoice inv = Load(1, 1);
  EXPECT_EQ(inv.number, 5);
  EXPECT_EQ(inv.date, Date::FromYmd(2019, 5, 21));
  EXPECT_EQ(inv.lines[0].text.substr(0, 11), "DECLARACI\xE0N");  // concept 3, in capitals (Ã)
  EXPECT_EQ(inv.lines[0].iva + inv.lines[0].ret, "++");
  EXPECT_EQ(inv.lines[0].amount, 80.00_eur);
  EXPECT_EQ(inv.lines[1].text.substr(0, 14), "DESPLAZAMIENTO");
  EXPECT_EQ(inv.lines[1].iva + inv.lines[1].ret, "--");
  EXPECT_EQ(inv.lines[1].amount, 12.50_eur);
  EXPECT_TRUE(inv.lines[2].blank());
  EXPECT_EQ(inv.payment.substr(0, 8), "EFECTIVO");
  EXPECT_EQ(CounterOnDisk(), 5);
  // The screen showed the totals: VAT 21 % of 80.00, withholding 15 %.
  EXPECT_GE(w().con().Showed("16.80"), 1);
  EXPECT_GE(w().con().Showed("-12.00"), 1);
}

TEST_F(FeesTest, PreparedOnlyKeepsNumberZeroAndTheCounter) {
  Choose(1);
  w().Keys({"1", "0", "<Enter>", "<Enter>", "1", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
            "<Enter>", "<Enter>", "<Enter>", "<Enter>", "-"});
  PREPAFAC(w().sh());
  const Invoice inv = Load(1, 1);
  EXPECT_FALSE(inv.numbered);
  EXPECT_EQ(inv.lines[0].amount, 60.00_eur);
  EXPECT_EQ(CounterOnDisk(), 0);
  EXPECT_GE(w().con().Showed("SOLO PREPARAR"), 1);
}

TEST_F(FeesTest, ANumberAlreadyIssuedIsRefused) {
  w().s().mem.MMEMNUMERO = 7;
  ASSERT_TRUE(shell::SaveSettings(w().s()).ok());
  Choose(1);
  // 7 is refused on the form; 8 is taken.
  w().Keys({"1", "7", "<Enter>", "8", "<Enter>", "<Enter>", "<Enter>", "2", "<Enter>",
            "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "-"});
  PREPAFAC(w().sh());
  EXPECT_GE(w().con().Showed(u8"¡ ALTA ANTERIOR :    7 !"), 1);
  EXPECT_EQ(Load(1, 1).number, 8);
  EXPECT_EQ(CounterOnDisk(), 8);
}

TEST_F(FeesTest, AnotherWorkstationTookTheNumberMeanwhile) {
  Choose(1);
  // This workstation read the counter at 0; another one issues 1 to 3
  // before this one saves number 1.
  int counter = 0;
  w().s().mem.MMEMNUMERO = 0;
  table::WorkAreas other_areas;
  ASSERT_TRUE(store::OpenPermanentTables(dir_.path(), other_areas).ok());
  Session other;
  other.data_dir = dir_.path();
  other.areas = &other_areas;
  other.mem = w().s().mem;
  ASSERT_TRUE(IssueInvoiceNumber(other, 3, Date::FromYmd(2019, 5, 20), &counter,
                                 [] { return Status::OK(); })
                  .ok());
  Invoice inv;
  inv.family = 1;
  inv.decl = 1;
  inv.number = 1;
  inv.date = Date::FromYmd(2019, 5, 20);
  inv.lines[0] = L("A", "+", "+", 10.00_eur);
  bool saved = false;
  Status st = IssueInvoiceNumber(w().s(), 1, inv.date, &counter, [&] {
    saved = true;
    return Status::OK();
  });
  EXPECT_TRUE(st.IsInvalidArgument());
  EXPECT_FALSE(saved);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(CounterOnDisk(), 3);
  // This workstation writes its settings from its old reading (counter 0):
  // the next number is still 4.
  w().s().mem.MMEMNUMERO = 0;
  ASSERT_TRUE(shell::SaveSettings(w().s()).ok());
  EXPECT_TRUE(IssueInvoiceNumber(w().s(), 3, inv.date, &counter, [] { return Status::OK(); })
                  .IsInvalidArgument());
  EXPECT_EQ(counter, 3);
  ASSERT_TRUE(IssueInvoiceNumber(w().s(), 4, inv.date, &counter, [] { return Status::OK(); }).ok());
  EXPECT_EQ(CounterOnDisk(), 4);
}

TEST_F(FeesTest, EscapeKeepsNothingAndAReopenedInvoiceShowsItsThreeLines) {
  Prepared(1, 1, 4,
           {L("UNO", "+", "-", 1.00_eur), L("DOS", "+", "+", 2.00_eur), L("TRES", "-", "-", 3.00_eur)});
  Choose(1);
  // Opened: three lines shown, revised, the first line changed, Escape.
  w().Keys({"1", "+", "<Enter>", "<Enter>", "<Enter>", "CAMBIADO", "<Esc>", "-"});
  PREPAFAC(w().sh());
  EXPECT_GE(w().con().Showed("MODIFICACION"), 1);
  EXPECT_GE(w().con().Showed("TRES"), 1);
  const Invoice inv = Load(1, 1);
  EXPECT_EQ(inv.number, 4);
  EXPECT_EQ(inv.lines[0].text.substr(0, 3), "UNO");
  EXPECT_EQ(inv.lines[2].amount, 3.00_eur);
}

TEST_F(FeesTest, SavingABlankPaymentDeletesThePaymentRecord) {
  Invoice inv;
  inv.family = 1;
  inv.decl = 1;
  inv.number = 2;
  inv.date = Date::FromYmd(2019, 5, 20);
  inv.lines[0] = L("A", "+", "+", 10.00_eur);
  inv.payment = "TRANSFERENCIA";
  inv.payment.resize(kPaymentWidth, ' ');
  ASSERT_TRUE(SaveInvoice(w().areas(), inv).ok());
  EXPECT_NE(Load(1, 1).pay_recno, 0u);
  inv.payment = std::string(kPaymentWidth, ' ');
  inv.lines[0].text = std::string(kConceptWidth, ' ');  // the line deleted too
  ASSERT_TRUE(SaveInvoice(w().areas(), inv).ok());
  const Invoice after = Load(1, 1);
  EXPECT_EQ(after.pay_recno, 0u);
  EXPECT_FALSE(after.existing);
}

TEST_F(FeesTest, ConceptTableKeepsTwoDecimalsAndTheRestOfTheRecord) {
  std::array<Concept, 9> cs;
  ASSERT_TRUE(ReadConcepts(w().areas(), &cs).ok());
  int families = 0;
  ASSERT_TRUE(store::ReadFamilyCounter(*w().areas().At(store::kAreaTexto), &families).ok());
  cs[3].amount = 45.50_eur;
  cs[3].iva = "-";
  ASSERT_TRUE(WriteConcepts(w().areas(), cs).ok());
  std::array<Concept, 9> back;
  ASSERT_TRUE(ReadConcepts(w().areas(), &back).ok());
  EXPECT_EQ(back[3].amount, 45.50_eur);
  EXPECT_EQ(back[3].iva, "-");
  EXPECT_EQ(back[0].amount, cs[0].amount);
  int after = -1;
  ASSERT_TRUE(store::ReadFamilyCounter(*w().areas().At(store::kAreaTexto), &after).ok());
  EXPECT_EQ(after, families);  // record 1 keeps the family counter
}

// ---- Numbering -----------------------------------------------------------------------------

TEST_F(FeesTest, AutomaticNumberingTakesPreparedInvoicesInFamilyOrder) {
  Prepared(2, 1, 0, {L("B", "+", "+", 1.00_eur), L("B2", "+", "+", 1.00_eur), FeeLine()});
  Prepared(1, 1, 0, {L("A", "+", "+", 1.00_eur), FeeLine(), FeeLine()});
  Prepared(1, 0, 9, {L("N", "+", "+", 1.00_eur), FeeLine(), FeeLine()});  // numbered already
  w().s().mem.MMEMNUMERO = 9;
  w().s().mem.MMEMFECHA = Date::FromYmd(2019, 5, 1);
  ASSERT_TRUE(shell::SaveSettings(w().s()).ok());
  std::vector<Numbered> done;
  // A start equal to the last number would give it twice: refused.
  EXPECT_TRUE(NumberInvoices(w().s(), 9, Date::FromYmd(2019, 6, 1), 0, 999, &done)
                  .IsInvalidArgument());
  EXPECT_TRUE(NumberInvoices(w().s(), 10, Date::FromYmd(2019, 4, 1), 0, 999, &done)
                  .IsInvalidArgument());
  ASSERT_TRUE(NumberInvoices(w().s(), 10, Date::FromYmd(2019, 6, 1), 0, 999, &done).ok());
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].family, 1);
  EXPECT_EQ(done[0].number, 10);
  EXPECT_EQ(done[1].family, 2);
  EXPECT_EQ(done[1].number, 11);
  const Invoice b = Load(2, 1);
  EXPECT_EQ(b.number, 11);
  EXPECT_EQ(b.date, Date::FromYmd(2019, 6, 1));
  EXPECT_EQ(b.lines[1].text.substr(0, 2), "B2");  // every line of it
  EXPECT_EQ(Load(1, 0).number, 9);
  EXPECT_EQ(CounterOnDisk(), 11);
  done.clear();
  ASSERT_TRUE(NumberInvoices(w().s(), 0, Date::FromYmd(2019, 6, 1), 0, 999, &done).ok());
  EXPECT_TRUE(done.empty());
}

// Two workstations (processes) at once: one numbers the prepared invoices
// of families 1-30, the other issues numbers to new invoices one by one.
// Every number 1..N is given exactly once.
TEST_F(FeesTest, TwoWorkstationsNeverShareOrSkipANumber) {
  constexpr int kPrepared = 30, kTyped = 15;
  for (int f = 1; f <= kPrepared; ++f)
    Prepared(f, 1, 0, {L("P", "+", "+", 1.00_eur), FeeLine(), FeeLine()});
  EXPECT_TRUE(w().areas().UnlockAll().ok());
  const std::string dir = dir_.path();
  auto child = [&](int which) -> int {
    table::WorkAreas areas;
    Session s;
    s.data_dir = dir;
    s.areas = &areas;
    if (!store::OpenPermanentTables(dir, areas).ok()) return 10;
    if (!shell::LoadSettings(s).ok()) return 11;
    if (which == 0) {
      std::vector<Numbered> done;
      Status st = NumberInvoices(s, 0, Date::FromYmd(2019, 6, 1), 1, kPrepared, &done);
      return st.ok() && done.size() == kPrepared ? 0 : 12;
    }
    for (int i = 0; i < kTyped; ++i) {
      for (int attempt = 0;; ++attempt) {
        if (attempt > 1000) return 13;
        int counter = 0;
        Invoice inv;
        inv.family = 500 + i;
        inv.decl = 1;
        inv.date = Date::FromYmd(2019, 6, 1);
        inv.lines[0] = L("T", "+", "+", 1.00_eur);
        // What this workstation believes is next.
        inv.number = static_cast<int>(s.mem.MMEMNUMERO.value_or(0)) + 1;
        Status st = IssueInvoiceNumber(s, inv.number, inv.date, &counter,
                                       [&] { return SaveInvoice(areas, inv); });
        if (st.ok()) break;
        if (!st.IsInvalidArgument()) return 14;
        usleep(100);
      }
    }
    return 0;
  };
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = fork();
    if (pids[i] == 0) _exit(child(i));
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Every invoice and its number, read again.
  std::set<int> numbers;
  int count = 0;
  auto read = [&](int f) {
    const Invoice inv = Load(f, 1);
    EXPECT_TRUE(inv.numbered) << "family " << f;
    numbers.insert(inv.number);
    ++count;
  };
  for (int f = 1; f <= kPrepared; ++f) read(f);
  for (int i = 0; i < kTyped; ++i) read(500 + i);
  EXPECT_EQ(count, kPrepared + kTyped);
  ASSERT_EQ(numbers.size(), static_cast<size_t>(kPrepared + kTyped));  // none twice
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kPrepared + kTyped);  // none skipped
  EXPECT_EQ(CounterOnDisk(), kPrepared + kTyped);
}

// ---- List and forms ---------------------------------------------------------------------------

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find("\r\n", pos);
    if (nl == std::string::npos) {
      if (pos < text.size()) out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 2;
  }
  return out;
}

TEST_F(FeesTest, TheInvoiceListOnTheTextRoute) {
  Prepared(1, 1, 3,
           {L("DECLARACION RENTA", "+", "-", 100.00_eur), L("ASESORAMIENTO", "+", "+", 50.00_eur),
            L("DESPLAZAMIENTO", "-", "-", 30.00_eur)});
  Invoice inv = Load(1, 1);
  inv.payment = "EFECTIVO";
  w().s().MOPCION = "3";
  w().s().mem.MMEMIMPWIN = "+";
  view::Output o(w().sh());
  view::OpenPrint(o);
  InvoiceList list;
  list.mlin = 66 - 15;
  LISTFACT(o, list, inv, ReadRecipient(w().areas(), 1, 1));
  const std::vector<std::string> got = SplitLines(o.dev.Take());
  const std::vector<std::string> want = {
      "",
      "     Fecha : 20-05-19                                       P\xE1gina :  1",
      "",
      "             LISTADO DE FACTURAS",
      "",
      "  NUM.  FECHA    CLIENTE           C O N C E P T O             BASE   IMPORTE",
      std::string(79, '-'),
      "     3 20-05-19   1/1           DECLARACION RENTA              I.        100.00",
      " GARCIA LOPEZ JUAN              ASESORAMIENTO                  I. R.      50.00",
      "                                DESPLAZAMIENTO                            30.00",
      "                                I.V.A.   21% S/B.I.     150.00            31.50",
      "                                RET.IRPF 15% S/B.R.      50.00            -7.50",
      "                                T O T A L   F A C T U R A                204.00",
      " PAGADERA : EFECTIVO",
      std::string(79, '-'),
  };
  EXPECT_EQ(got, want);
}

TEST_F(FeesTest, TheInvoiceAndTheReceiptForms) {
  w().s().mem.MMEMCABFAC = "+";
  w().s().mem.MMEMLINEA1 = "GESTORIA LOPEZ";
  w().s().mem.MMEMLINEA2 = "C/ MAYOR 1";
  w().s().mem.MMEMLUGAR = "MADRID";
  Prepared(1, 1, 3, {L("DECLARACION RENTA", "+", "+", 100.00_eur), FeeLine(), FeeLine()});
  const Invoice inv = Load(1, 1);
  w().s().MOPCION = "3";
  w().s().mem.MMEMIMPWIN = "+";
  for (bool invoice : {true, false}) {
    SCOPED_TRACE(invoice ? "invoice" : "receipt");
    view::Output o(w().sh());
    view::OpenPrint(o);
    IMPRFACT(o, inv, ReadRecipient(w().areas(), 1, 1), invoice);
    std::vector<std::string> got = SplitLines(o.dev.Take());
    got.resize(25);
    for (size_t i = 0; i < got.size(); ++i) got[i].resize(80, ' ');
    auto at = [&](int row, int col, const std::string& text) {
      EXPECT_EQ(got[row].substr(col, text.size()), text) << "row " << row;
    };
    at(0, 10, "  1/1");
    at(2, 15, "    3");
    at(2, 25, "MADRID");
    at(2, 56, "*******106");  // 100 + 21 - 15
    if (invoice) at(2, 10, "Fra.");
    at(4, 23, "20-05-19");
    at(6, 15, "DECLARACION RENTA");
    at(6, 56, "    100.00");
    at(7, 15, "I.V.A.   21% S/B.I. ");
    at(8, 56, "    -15.00");
    at(invoice ? 13 : 14, 50, "GESTORIA LOPEZ");
    at(invoice ? 14 : 15, 50, "C/ MAYOR 1");
    at(15, 15, "GARCIA LOPEZ JUAN");
    at(16, 15, "CL MAYOR 5");
    at(17, 15, "28001 MADRID MADRID");
    EXPECT_EQ(got[24].substr(0, 79), std::string(79, '-'));  // the form ends (text route)
  }
}

}  // namespace
}  // namespace declarix::office

namespace declarix::office {
namespace {

TEST_F(FeesTest, OnlyOneWorkstationInTheOfficeUtilities) {
  // Another workstation holds record 16 of RENTEXTO.
  os::File other;
  ASSERT_TRUE(other.Open(dir_.path() + "/RENTEXTO.DBF", os::File::Mode::kReadWrite).ok());
  ASSERT_TRUE(other.TryLock(1000000000ULL + 16, 1, os::File::LockKind::kExclusive).ok());
  w().s().MOPCION = "1";
  w().Keys({"<Enter>"});
  ENTRADES(w().sh());
  EXPECT_EQ(w().con().Asked(u8"¡ HAY OTRO USUARIO EN UTILIDADES DE DESPACHO ! "), 1);
  ASSERT_TRUE(other.Unlock(1000000000ULL + 16, 1).ok());
  // Free again: the letterhead screen, its rates changed and saved.
  w().Keys({"+", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
            "+", "-", "10", "<Enter>", "<Enter>"});
  ENTRADES(w().sh());
  Settings m;
  ASSERT_TRUE(shell::LoadSettings(dir_.path() + "/" + shell::kSettingsFile, &m).ok());
  EXPECT_EQ(m.MMEMIVA, 10);
  EXPECT_EQ(m.MMEMCABFAC, "+");
  EXPECT_EQ(m.MMEMCABE, "-");
}

}  // namespace
}  // namespace declarix::office
