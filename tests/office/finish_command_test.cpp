// The finish command: the same records as finishing through the keyboard,
// the figures kept for the other parts of the program against the
// computation, the JSON summary, and refused calls that write nothing.

#include "office/finish_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "office/finish.h"
#include "office/finish_fixture.h"
#include "platform/os/fault.h"
#include "platform/os/file.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Station;
using testing::TempDir;

constexpr int kFamily = 7;

// A couple with a child who files, common items, and wealth items: results
// +500 (declarant 1) and -300 (declarant 2).
void Family(Station& w, const std::string& patimpres = "  ") {
  w.AddFamily(kFamily,
              {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN MU\xC3\x91OZ ANA", 12},
               {3, "GARCIA MARTIN LUIS"}},
              {{"CONYUCLA", "+"}, {"HIJO1CLA", "+"}, {"HIJO1PAR", "HIJO"}, {"HIJO1CON", "0"}},
              patimpres);
  w.Work(kFamily, 1, 41000.00_eur, 6100.00_eur);
  w.Work(kFamily, 2, 23000.00_eur, 2500.00_eur);
  w.Work(kFamily, 3, 16000.00_eur, 900.00_eur);
  w.Item(kFamily, 0, "C1", {{8, 1801.00_eur}, {1, 342.19_eur}}, "DEPOSITO");
  w.Item(kFamily, 0, "B ", {{1, 3000.01_eur}, {2, 1.00_eur}}, "PISO ALQUILADO");
  w.Item(kFamily, 1, "F2", {{24, 1200.00_eur}}, "PREMIO");
  w.Item(kFamily, 1, "OD", {{1, 1000.00_eur}, {4, 300.00_eur}}, "DONATIVOS");
  w.Wealth(kFamily, 0, "A ", 350000.00_eur, " H VIVIENDA");
  w.Wealth(kFamily, 1, "C1", 2100000.00_eur, "ACCIONES");
  w.Wealth(kFamily, 2, "B ", 420000.00_eur, "LOCAL");
  w.SetResult(kFamily, 1, 500.00_eur);
  w.SetResult(kFamily, 2, -300.00_eur);
}

struct Outcome {
  int status = 0;
  std::string out, err;
};

Outcome Finish(const std::string& dir, std::vector<std::string> args) {
  TempDir tmp;
  FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  FILE* err = std::fopen(tmp.File("err").c_str(), "w+");
  Outcome r;
  r.status = FinishCommand(dir, args, out, err);
  std::fclose(out);
  std::fclose(err);
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("out"), &r.out).ok());
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("err"), &r.err).ok());
  return r;
}

// Every field of every record of the family, by record, as text.
std::vector<std::vector<std::pair<std::string, std::string>>> Records(table::WorkAreas& areas) {
  std::vector<std::vector<std::pair<std::string, std::string>>> out;
  table::Table* t = areas.At(store::kAreaLista);
  const Status walked = store::ForEachWithPrefix(*t, "", [&](table::Table& r) {
    std::vector<std::pair<std::string, std::string>> rec;
    for (const auto& f : r.structure()) {
      std::string v;
      EXPECT_TRUE(r.GetString(f.name, &v).ok());
      if (f.name != "CARACTER") rec.emplace_back(f.name, v);
    }
    out.push_back(rec);
    return true;
  });
  EXPECT_TRUE(walked.ok());
  return out;
}

std::string Bytes(const std::string& path) {
  std::string s;
  EXPECT_TRUE(os::ReadWholeFile(path, &s).ok());
  return s;
}

TEST(FinishCommand, LeavesTheSameRecordsAsTheKeyboard) {
  // Through the keyboard: separate returns, "+" to both payment questions
  // and to the compensation, status screens accepted, no account, no
  // report, the wealth return finished.
  TempDir keyboard_dir;
  Station k(keyboard_dir.path());
  k.Start();
  Family(k);
  k.Choose(kFamily);
  k.Keys({"S", "+", "+", "+", "+", "<Enter>", "+", "<Enter>", "-", "-"});
  ENTRAACA(k.sh());
  EXPECT_EQ(k.con().pending_keys(), 0u);
  EXPECT_EQ(k.con().Asked(u8"¿FRACCIONAR 3?"), 1);
  EXPECT_EQ(k.con().Asked(u8"¿ ACABAR ?    [ ]  [+] Si / [-] No"), 1);

  TempDir command_dir;
  {
    Station c(command_dir.path());
    c.Start();
    Family(c);
    EXPECT_TRUE(c.areas().CloseAll().ok());
  }
  const Outcome r = Finish(command_dir.path(), {"7", "--filing", "S", "--split", "+", "--compensate",
                                            "+", "--wealth", "+"});
  ASSERT_EQ(r.status, 0) << r.err;

  table::WorkAreas areas;
  ASSERT_TRUE(store::OpenPermanentTables(command_dir.path(), areas).ok());
  const auto by_command = Records(areas);
  const auto by_keyboard = Records(k.areas());
  ASSERT_EQ(by_command.size(), 4u);
  EXPECT_EQ(by_command, by_keyboard);
  // The command gave the family back.
  EXPECT_TRUE(store::SeekFamily(areas, kFamily));
  std::string mark;
  EXPECT_TRUE(areas.At(store::kAreaLista)->GetString("CARACTER", &mark).ok());
  EXPECT_EQ(mark, "  ");

  // The summary says what is stored.
  for (const char* part :
       {"\"family\":7", "\"ELEDECLAR\":\"S\"", "\"SUSPENDE\":\"+\"", "\"PATIMPRES\":\"- \"",
        "\"declarant\":1,\"name\":\"GARCIA LOPEZ JUAN\",\"cuota\":500.00,\"class\":\"O\"",
        "\"declarant\":2,\"name\":\"MARTIN MUÑOZ ANA\",\"cuota\":-300.00",
        "\"FRACCIONAR\":\"+\",\"RENIMPRES\":\"- \"", "\"joint\":{\"declarant\":0",
        "\"questions\":[\"DECLARACION\",\"FRACCIONAR 1\",\"DEVOLUCION 2\""}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
}

// The figures kept on each return's record are those of the computation:
// the bases as the first half leaves them, the results of the whole
// computation; and the liquidation read back from the stored bases ("NO")
// gives the same vector as the computation from the items ("SI").
TEST(FinishCommand, StoredFiguresAreThoseOfTheComputation) {
  TempDir dir;
  {
    Station c(dir.path());
    c.Start();
    Family(c);
    EXPECT_TRUE(c.areas().CloseAll().ok());
  }
  const Outcome r = Finish(dir.path(), {"7", "--filing", "C"});
  ASSERT_EQ(r.status, 0) << r.err;

  table::WorkAreas areas;
  ASSERT_TRUE(store::OpenPermanentTables(dir.path(), areas).ok());
  calc::FamilyData f;
  ASSERT_TRUE(calc::ReadFamily(areas, kFamily, &f).ok());
  auto amount = [&](int decl, const char* field) {
    EXPECT_TRUE(store::GotoDeclarant(areas, kFamily, decl));
    int64_t cents = 0;
    EXPECT_TRUE(areas.At(store::kAreaLista)->GetNumberScaled(field, 2, &cents).ok());
    return Money::FromCents(cents);
  };
  auto text = [&](int decl, const char* field) {
    EXPECT_TRUE(store::GotoDeclarant(areas, kFamily, decl));
    std::string v;
    EXPECT_TRUE(areas.At(store::kAreaLista)->GetString(field, &v).ok());
    return v;
  };
  using namespace calc::liq;
  for (int decl : {1, 2, 3, 0}) {
    SCOPED_TRACE(decl);
    // The first half alone.
    Session first;
    first.MMENUDECLA = f.MenuDecla();
    calc::F_REDCALRE(first, f, calc::ReturnDeclarants(f, decl));
    const auto& B = first.A_LIQUI;
    EXPECT_EQ(amount(decl, "BASEREN"), B[kGeneralIncome]);
    EXPECT_EQ(amount(decl, "GANAGEN"), B[kGeneralGainsF2] + B[kGeneralGainsF4] - B[kGeneralLosses]);
    EXPECT_EQ(amount(decl, "BASEGEN"), B[kGeneralTaxableBase]);
    EXPECT_EQ(amount(decl, "ANUHIJOS"), B[kAnnuitiesToChildren]);
    EXPECT_EQ(amount(decl, "REDULIM"), B[kProtectedPatrimony] + B[kPlanReduction] +
                                           B[kSpousePlanReduction] + B[kDisabledPlanReduction]);
    EXPECT_EQ(amount(decl, "REDULIQ"), B[kPlanMReduction]);
    EXPECT_EQ(amount(decl, "GANAESP"), B[kSavingsGains] - B[kSavingsLosses]);
    EXPECT_EQ(amount(decl, "BASEESP"), B[kSavingsTaxableBase]);
    EXPECT_EQ(amount(decl, "RETENCION"), B[kWithheldTotal]);
    EXPECT_EQ(amount(decl, "PENSIEXE"), B[kExemptPensionMark]);
    EXPECT_EQ(text(decl, "OBLDEC"), first.MOBLDEC);
    EXPECT_EQ(text(decl, "TIPDECLAR"), first.MCLADEC);
    EXPECT_EQ(text(decl, "RENIMPRES"), "- ");

    // The whole computation, as `calc` shows it.
    Session whole;
    calc::ComputeIncomeReturn(whole, f, decl, calc::CalcMode::kVector);
    const auto& L = whole.A_LIQUI;
    EXPECT_EQ(amount(decl, "TIPOMED"), whole.MTIPMEDA);
    EXPECT_EQ(amount(decl, "CUOTAREN"), L[kGrossTax]);
    EXPECT_EQ(amount(decl, "CUOTALIQ"), L[kNetTax]);
    EXPECT_EQ(amount(decl, "CUOTA"), L[kResult] - L[kPreviousSelfAssessment]);
    EXPECT_EQ(amount(decl, "PATGENER"), L[kGeneralTaxableBase] + L[kSavingsTaxableBase]);
    EXPECT_EQ(amount(decl, "PATCUOTR"),
              L[kStateTaxAnnuities] + L[kRegionalTaxAnnuities] + L[kStateTaxRest] +
                  L[kRegionalTaxRest] - L[kStateTaxOnMinimum] - L[kRegionalTaxOnMinimum] +
                  L[kStateSavingsTax] - L[kStateSavingsTaxOnMinimum] + L[kRegionalSavingsTax] -
                  L[kRegionalSavingsTaxOnMinimum]);

    // Read back from the stored bases: the same vector.
    Session stored;
    calc::ComputeIncomeReturn(stored, f, decl, calc::CalcMode::kStored);
    EXPECT_EQ(stored.A_LIQUI.v, whole.A_LIQUI.v);
    EXPECT_EQ(stored.MTIPMEDA, whole.MTIPMEDA);
  }
  EXPECT_EQ(amount(1, "CUOTA"), 500.00_eur);
  EXPECT_EQ(amount(2, "CUOTA"), -300.00_eur);
  EXPECT_EQ(text(0, "ELEDECLAR"), "C");
  EXPECT_EQ(amount(0, "CUOTAEFE"), Money());
  // A joint return asks once; nobody compensates.
  EXPECT_NE(r.out.find("\"questions\":[\"DECLARACION\",\"" +
                       std::string(amount(0, "CUOTA") > Money() ? "FRACCIONAR 0" : "DEVOLUCION 0") +
                       "\",\"ACABAR PATRIMONIO\"]"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(text(0, "SUSPENDE"), " ");
  // Without --wealth the wealth return stays unfinished, its figures kept.
  EXPECT_EQ(text(0, "PATIMPRES"), "  ");
  EXPECT_EQ(text(1, "PATIMPRES"), "- ");
}

// The wealth figures kept are those `calc-wealth` computes, with the
// income figures just stored.
TEST(FinishCommand, WealthFiguresAreThoseOfTheWealthComputation) {
  for (const char* filing : {"S", "C"}) {
    SCOPED_TRACE(filing);
    TempDir dir;
    {
      Station c(dir.path());
      c.Start();
      Family(c);
      EXPECT_TRUE(c.areas().CloseAll().ok());
    }
    const Outcome r = Finish(dir.path(), {"7", "--filing", filing, "--wealth", "+"});
    ASSERT_EQ(r.status, 0) << r.err;
    table::WorkAreas areas;
    ASSERT_TRUE(store::OpenPermanentTables(dir.path(), areas).ok());
    calc::FamilyData f;
    ASSERT_TRUE(calc::ReadFamily(areas, kFamily, &f).ok());
    Money taxable, liquid, full;
    for (int decl : {1, 2, 3}) {
      std::vector<calc::WealthItem> items;
      ASSERT_TRUE(calc::ReadWealthReturnItems(areas, f, decl, &items).ok());
      Session s;
      calc::ComputeWealthReturn(s, f, decl, items);
      const calc::PersonRecord& p = *f.Declarant(decl);
      EXPECT_EQ(p.basepat, s.MBASIMP) << decl;
      EXPECT_EQ(p.cuotapat, s.MCUOINT) << decl;
      taxable += s.MBASIMP;
      full += s.MCUOINT;
      liquid += s.MBASLIQ;
      ASSERT_TRUE(store::GotoDeclarant(areas, kFamily, decl));
      std::string oblig, state;
      int64_t impopat = 0;
      EXPECT_TRUE(areas.At(store::kAreaLista)->GetString("PATOBLIG", &oblig).ok());
      EXPECT_TRUE(areas.At(store::kAreaLista)->GetString("PATIMPRES", &state).ok());
      EXPECT_TRUE(areas.At(store::kAreaLista)->GetNumberScaled("IMPOPAT", 2, &impopat).ok());
      EXPECT_EQ(oblig, s.MOBLDEC) << decl;
      EXPECT_EQ(state, "- ");
      EXPECT_EQ(Money::FromCents(impopat), s.MBASLIQ);
      EXPECT_NE(r.out.find("\"to_pay\":" + s.MCUOING.ToString()), std::string::npos) << r.out;
    }
    EXPECT_EQ(f.head.basepat, taxable);
    EXPECT_EQ(f.head.cuotapat, full);
    // Declarant 1 holds 2,100,000 of shares: obliged.
    EXPECT_FALSE(full.is_zero());
    ASSERT_TRUE(store::SeekFamily(areas, kFamily));
    std::string state;
    EXPECT_TRUE(areas.At(store::kAreaLista)->GetString("PATIMPRES", &state).ok());
    EXPECT_EQ(state, "- ");
  }
}

// ---- Refused calls ----------------------------------------------------------------------------------

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};

// A disk that refuses a write while the returns are finished: the command
// fails with its message on standard error and no summary claims the
// returns finished.
TEST(FinishCommand, AFailedWriteIsReportedAndNothingClaimsSuccess) {
  for (int nth : {1, 2, 4}) {
    SCOPED_TRACE(nth);
    TempDir dir;
    {
      Station w(dir.path());
      w.Start();
      Family(w);
      ASSERT_TRUE(w.areas().CloseAll().ok());
    }
    Outcome r;
    {
      os::fault::Armed fail(os::fault::Op::kWrite, nth, EIO);
      r = Finish(dir.path(), {"7", "--filing", "S", "--split", "+", "--compensate", "+"});
    }
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// Finishing is all or nothing: whichever write of the finishing fails, the
// family's records are afterwards either all as they were or all finished
// (the failure came after the work, e.g. on closing), never half-way.
TEST(FinishCommand, AWriteFaultLeavesTheRecordsAsTheyWereOrAllFinished) {
  using Records_t = std::vector<std::vector<std::pair<std::string, std::string>>>;
  const std::vector<std::string> args = {"7", "--filing", "S", "--split", "+", "--compensate", "+"};
  auto fresh = [](TempDir& dir) {
    Station w(dir.path());
    w.Start();
    Family(w, "0 ");  // no wealth return: the income finishing alone
    ASSERT_TRUE(w.areas().CloseAll().ok());
  };
  auto records = [](const TempDir& dir) {
    table::WorkAreas areas;
    EXPECT_TRUE(store::OpenPermanentTables(dir.path(), areas).ok());
    Records_t r = Records(areas);
    EXPECT_TRUE(areas.CloseAll().ok());
    return r;
  };
  TempDir ref;
  fresh(ref);
  const Records_t before = records(ref);
  ASSERT_EQ(Finish(ref.path(), args).status, 0);
  const Records_t finished = records(ref);
  ASSERT_NE(before, finished);

  int undone = 0;
  for (int nth = 1; nth <= 60; ++nth) {
    SCOPED_TRACE(nth);
    TempDir dir;
    fresh(dir);
    Outcome r;
    {
      os::fault::Armed fail(os::fault::Op::kWrite, nth, EIO);
      r = Finish(dir.path(), args);
    }
    const Records_t after = records(dir);
    if (r.status == 0) {
      EXPECT_EQ(after, finished);
      break;  // the fault fell after the last write
    }
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(after == before || after == finished) << r.err;
    if (after == before) ++undone;
  }
  // Most faults fall inside the finishing, whose writes were put back.
  EXPECT_GT(undone, 5);
}

TEST(FinishCommand, RefusedCallsWriteNothing) {
  TempDir dir;
  Station w(dir.path());
  w.Start();
  Family(w);
  // Family 8: one declarant; family 9: no income return yet; family 10
  // reserved by another workstation.
  w.AddFamily(8, {{0, "SOLA PEREZ EVA"}, {1, "SOLA PEREZ EVA"}});
  w.Work(8, 1, 20000.00_eur, 2000.00_eur);
  w.AddFamily(9, {{0, "NUEVA ALTA"}, {1, "NUEVA ALTA"}}, {{"ELEDECLAR", "0"}});
  w.AddFamily(10, {{0, "OCUPADA"}, {1, "OCUPADA"}});
  w.Work(10, 1, 20000.00_eur, 2000.00_eur);
  // Family 12: an amount typed over by hand past its width.
  w.AddFamily(12, {{0, "DANADA"}, {1, "DANADA"}});
  const uint32_t damaged = w.Item(12, 1, "A ", {{4, 20000.00_eur}}, "EMPRESA");
  w.Choose(10);
  ASSERT_TRUE(w.areas().CloseAll().ok());
  // The workstation that chose family 10 still runs: its mark is live.
  table::WorkAreas desk;
  ASSERT_TRUE(store::OpenPermanentTables(w.s().data_dir, desk).ok());
  ASSERT_TRUE(store::SeekFamily(desk, 10));
  ASSERT_TRUE(desk.At(store::kAreaLista)->HoldMark(desk.At(store::kAreaLista)->RecNo(), 0).ok());
  w.Overwrite("RENTA18.DBF", damaged, store::kRentaValorBase + 4, std::string(14, '*'));
  const std::string lista = Bytes(w.s().data_dir + "/LISTA18.DBF");
  const std::string renta = Bytes(w.s().data_dir + "/RENTA18.DBF");

  const Refusal kCases[] = {
      {"reserved by another workstation", {"10", "--filing", "I"}, 3,
       "familia 10: \xC2\xA1 DECLARACION RESERVADA !"},
      {"no income return", {"9", "--filing", "I"}, 1, "familia 9: \xC2\xA1 RENTA SIN ACTIVAR !"},
      {"joint return without a spouse", {"8", "--filing", "C"}, 2, "no admite la declaracion C"},
      {"separate returns without a spouse", {"8", "--filing", "S"}, 2, "(admite: I)"},
      {"individual return of a couple", {"7", "--filing", "I"}, 2, "(admite: SC)"},
      {"no such family", {"11", "--filing", "I"}, 3, "familia 11: \xC2\xA1 NO EXISTE !"},
      {"a damaged amount", {"12", "--filing", "I"}, 1, "RENTA18.DBF"},
      {"no way of filing", {"7"}, 2, "uso: declarix"},
      {"a way of filing unknown", {"7", "--filing", "X"}, 2, "uso: declarix"},
      {"a bad answer", {"7", "--filing", "S", "--split", "si"}, 2, "uso: declarix"},
      {"a family number out of range", {"999", "--filing", "S"}, 2, "uso: declarix"},
      {"two families", {"7", "8", "--filing", "S"}, 2, "uso: declarix"},
  };
  for (const Refusal& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome r = Finish(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(Bytes(w.s().data_dir + "/LISTA18.DBF") == lista);
    EXPECT_TRUE(Bytes(w.s().data_dir + "/RENTA18.DBF") == renta);
  }
}

}  // namespace
}  // namespace declarix::office
