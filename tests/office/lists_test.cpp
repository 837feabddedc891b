// The office's control lists: selection of each list over an office with
// families in every state, the Spanish alphabetical order through the work
// table (held by one workstation at a time), the text route with its single
// header, the printer port with its page codes, a port that is not ready,
// the range dialogue, and the data-request amounts against the computation.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calc/items.h"
#include "calc/renta.h"
#include "office/finish_fixture.h"
#include "office/lists.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "store/schema.h"
#include "view/output.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Fields;
using testing::Station;

std::string ReadText(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(os::ReadWholeFile(path, &bytes).ok()) << path;
  return bytes;
}

// The text files of the printing route are read by a Windows-1252 program.
std::string FromWindows1252(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {  // Latin-1 range: two UTF-8 bytes
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    out.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The lines holding `text`.
std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) out.push_back(l);
  return out;
}

class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path().string() + "/" + "lists_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    st_ = std::make_unique<Station>(dir_);
    st_->Start();
    Session& s = st_->s();
    s.MFECHA = Date::FromYmd(2019, 5, 20);
    s.mem.MMEMIMPWIN = "+";
    s.mem.MMEMDIRWIN = "true";  // the external program: any program that ends
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }

  Station& st() { return *st_; }

  // Sets character fields of one record of LISTA18.
  void Set(int family, int decl, const Fields& fields) {
    table::WorkAreas& areas = st().areas();
    ASSERT_TRUE(store::GotoDeclarant(areas, family, decl));
    table::Table* t = areas.At(store::kAreaLista);
    ASSERT_TRUE(t->LockRecord().ok());
    for (const auto& [f, v] : fields) ASSERT_TRUE(t->PutString(f, cp850::FromUtf8(v)).ok()) << f;
    ASSERT_TRUE(t->Commit().ok());
    ASSERT_TRUE(t->Unlock().ok());
  }

  // An office: 1 never opened, 2 unfinished, 3 separate with only the
  // spouse's return printed, 4 individual pending, 5 joint printed.
  void Office() {
    st().AddFamily(1, {{0, "ZAPATA RUIZ ANA"}, {1, "ZAPATA RUIZ ANA"}});
    Set(1, 0, {{"ELEDECLAR", "0"}});
    Set(1, 1, {{"ELEDECLAR", "0"}});
    st().AddFamily(2, {{0, "ÑUÑEZ GIL PEDRO"}, {1, "ÑUÑEZ GIL PEDRO"}});
    st().AddFamily(3, {{0, "NUÑO SOLER LUIS"}, {1, "NUÑO SOLER LUIS"}, {2, "ALVAREZ MAS EVA"}});
    Set(3, 0, {{"ELEDECLAR", "S"}});
    Set(3, 1, {{"ELEDECLAR", "S"}, {"TIPDECLAR", "O"}, {"RENIMPRES", "- "}});
    Set(3, 2, {{"ELEDECLAR", "S"}, {"TIPDECLAR", "O"}, {"RENIMPRES", "+ "}});
    st().AddFamily(4, {{0, "BAEZ ORTI JUAN"}, {1, "BAEZ ORTI JUAN"}});
    Set(4, 0, {{"ELEDECLAR", "I"}});
    Set(4, 1, {{"ELEDECLAR", "I"}, {"TIPDECLAR", "O"}, {"RENIMPRES", "- "}});
    st().AddFamily(5, {{0, "OLIVA PUIG ROSA"}, {1, "OLIVA PUIG ROSA"}, {2, "MIR COLL JOAN"}});
    Set(5, 0, {{"ELEDECLAR", "C"}, {"TIPDECLAR", "O"}, {"RENIMPRES", "+ "}});
    Set(5, 1, {{"ELEDECLAR", "C"}});
    Set(5, 2, {{"ELEDECLAR", "C"}});
  }

  // Prints a list into its text file and returns its lines (UTF-8).
  std::vector<std::string> Print(char option, bool alphabetical = false, int from = 0,
                                 int to = 999, std::string* empty_out = nullptr) {
    ListRequest req{option, from, to, alphabetical};
    std::string empty;
    Status s = PrintList(st().sh(), req, &empty);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (empty_out) *empty_out = cp850::ToUtf8(empty);
    if (!empty.empty()) return {};
    std::vector<std::string> out;
    for (const auto& l : Lines(ReadText(dir_ + "/" + ListFile(option))))
      out.push_back(FromWindows1252(l));
    return out;
  }

  std::string dir_;
  std::unique_ptr<Station> st_;
};

TEST_F(ListsTest, EachListSelectsItsReturns) {
  Office();
  // Unfinished: only family 2 (income opened, not finished).
  auto unfinished = Print('1');
  ASSERT_EQ(With(unfinished, "SIN ACABAR").size(), 1u);
  EXPECT_NE(With(unfinished, "SIN ACABAR")[0].find("  2"), std::string::npos);
  EXPECT_EQ(With(unfinished, "TOTAL INACABADAS").size(), 1u);

  // Separate returns with only the spouse's printed: declarant 1 pending,
  // declarant 2 printed; the joint return is printed on the head record.
  auto pending = Print('2');
  auto printed = Print('4');
  auto line_of = [](const std::vector<std::string>& lines, int family, int decl) {
    const std::string num = "  " + std::to_string(family);
    for (const auto& l : lines)
      if (l.size() > 23 && l.substr(14, 3) == num.substr(num.size() - 3) &&
          l[23] == static_cast<char>('0' + decl))
        return true;
    return false;
  };
  EXPECT_TRUE(line_of(pending, 3, 1));
  EXPECT_FALSE(line_of(pending, 3, 2));
  EXPECT_TRUE(line_of(pending, 4, 1));
  EXPECT_TRUE(line_of(printed, 3, 2));
  EXPECT_FALSE(line_of(printed, 3, 1));
  EXPECT_TRUE(line_of(printed, 5, 0));
  EXPECT_EQ(With(pending, "DECLARACIONES PENDIENTES").size(), 1u);
  EXPECT_NE(With(pending, "DECLARACIONES PENDIENTES")[0].find("  2"), std::string::npos);
  EXPECT_NE(With(printed, "DECLARACIONES IMPRESAS")[0].find("  2"), std::string::npos);
  EXPECT_EQ(With(printed, "DECLARACIONES ORDINARIAS").size(), 1u);

  // Ranges: nothing unfinished between 3 and 5.
  std::string empty;
  EXPECT_TRUE(Print('1', false, 3, 5, &empty).empty());
  EXPECT_EQ(empty, "¡ NO HAY INACABADAS !");
  EXPECT_TRUE(Print('4', false, 4, 4, &empty).empty());
  EXPECT_EQ(empty, "¡ NO HAY RENTAS IMPRESAS ! ");
}

TEST_F(ListsTest, TotalListInSpanishAlphabeticalOrder) {
  Office();
  auto lines = Print('6', true);
  // Names in the order a Spanish reader expects: Á with A, Ñ after N and
  // before O. The head records of individual and separate returns carry no
  // line.
  std::vector<std::string> names;
  for (const auto& l : lines)
    if (l.size() > 21 && l.substr(17, 1) == "/") names.push_back(l.substr(21, l.find("  ", 21) - 21));
  const std::vector<std::string> expected = {
      "ALVAREZ MAS EVA", "BAEZ ORTI JUAN",  "MIR COLL JOAN",   "NUÑO SOLER LUIS",
      "ÑUÑEZ GIL PEDRO", "ÑUÑEZ GIL PEDRO", "OLIVA PUIG ROSA", "OLIVA PUIG ROSA",
      "ZAPATA RUIZ ANA", "ZAPATA RUIZ ANA"};
  EXPECT_EQ(names, expected);
  // A family whose income was never opened: "SIN ACTIVAR" on every record.
  EXPECT_EQ(With(lines, "SIN ACTIVAR").size(), 2u);
  for (const auto& l : With(lines, "ZAPATA")) EXPECT_NE(l.find("SIN ACTIVAR"), std::string::npos);
  // Separate returns: class and print state on the declarants' lines.
  for (const auto& l : With(lines, "ALVAREZ")) {
    EXPECT_NE(l.find("ORDIN."), std::string::npos) << l;
    EXPECT_NE(l.find("IMPRESA"), std::string::npos) << l;
  }
  // The work table is empty again afterwards.
  table::Table* alfab = nullptr;
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::Open(dir_ + "/" + store::kRenalfab, table::OpenMode::kExclusive, &t).ok());
  alfab = t.get();
  EXPECT_EQ(alfab->RecCount(), 0u);
}

TEST_F(ListsTest, SortKeyOrdersLikeASpanishReader) {
  const std::vector<std::string> in = {"ÑANDU", "NUÑEZ", "OCAÑA", "ÁVILA", "AZNAR", "NZ", "CASAS",
                                       "ÇAVA"};
  std::vector<std::string> sorted = in;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return SpanishSortKey(cp850::FromUtf8(a)) < SpanishSortKey(cp850::FromUtf8(b));
  });
  EXPECT_EQ(sorted, (std::vector<std::string>{"ÁVILA", "AZNAR", "CASAS", "ÇAVA", "NUÑEZ", "NZ",
                                              "ÑANDU", "OCAÑA"}));
}

TEST_F(ListsTest, WorkTableHeldByAnotherWorkstation) {
  Office();
  std::unique_ptr<table::Table> other;
  ASSERT_TRUE(
      table::Table::Open(dir_ + "/" + store::kRenalfab, table::OpenMode::kExclusive, &other).ok());
  ListRequest req{'6', 0, 999, true};
  std::string empty;
  Status s = PrintList(st().sh(), req, &empty);
  EXPECT_TRUE(s.IsLocked()) << s.ToString();
  // In numeric order the work table is not needed.
  req.alphabetical = false;
  EXPECT_TRUE(PrintList(st().sh(), req, &empty).ok());
  // Through the menu: the message of the lists' exclusive use.
  st().s().MOPCION = "6";
  st().Keys({"<Enter>", "<Enter>", "+", " "});
  ENTRALIS(st().sh());
  EXPECT_NE(st().con().Dump().find("HAY OTRO USUARIO EN LISTADOS"), std::string::npos);
}

// Another workstation (a process) printing a list in alphabetical order
// holds the work table: this one is refused, and gets it once the other
// is done; the order it prints is its own.
TEST_F(ListsTest, TwoWorkstationsNeverShareTheWorkTable) {
  Office();
  int held[2], release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::Open(dir_ + "/" + store::kRenalfab, table::OpenMode::kExclusive, &t).ok())
      ::_exit(2);
    // A half-filled work table, as a list being prepared leaves it.
    if (!t->Append().ok() || !t->PutString("DECLANOM", "INTRUSO").ok() || !t->Commit().ok())
      ::_exit(3);
    char c = 'x';
    if (::write(held[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(4);
    (void)t->Zap();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(held[0], &c, 1), 1);
  ListRequest req{'6', 0, 999, true};
  std::string empty;
  EXPECT_TRUE(PrintList(st().sh(), req, &empty).IsLocked());
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto lines = Print('6', true);
  EXPECT_TRUE(With(lines, "INTRUSO").empty());
  EXPECT_EQ(With(lines, "ZAPATA").size(), 2u);
}

TEST_F(ListsTest, TextFileHasOneHeaderAndNoPrinterCodes) {
  for (int f = 1; f <= 30; ++f) {
    st().AddFamily(f, {{0, "FAMILIA " + std::to_string(f)}});
  }
  st().s().MLONG = 30;  // 16 lines a page
  auto lines = Print('1');
  EXPECT_EQ(With(lines, "Fecha : 20-05-19").size(), 1u);
  EXPECT_EQ(With(lines, "4.1.- LISTADO DE DECLARACIONES INACABADAS").size(), 1u);
  // Column heads on every page.
  EXPECT_GT(With(lines, "NUMERO  NOMBRE").size(), 1u);
  const std::string bytes = ReadText(dir_ + "/LISPENDI.TXT");
  for (char c : {'\f', '\x0F', '\x0E', '\x12', '\x14', '\x1B'})
    EXPECT_EQ(bytes.find(c), std::string::npos) << int(c);
  EXPECT_EQ(With(lines, "SIN ACABAR").size(), 30u);
}

TEST_F(ListsTest, PrinterPortGetsPageCodesAndFormFeeds) {
  for (int f = 1; f <= 30; ++f) st().AddFamily(f, {{0, "FAMILIA " + std::to_string(f)}});
  Session& s = st().s();
  s.mem.MMEMIMPWIN = "-";
  s.mem.MMEMIMPRE = "-";
  s.mem.MMEMPUERTO = dir_ + "/port.out";
  os::WriteWholeFile(s.mem.MMEMPUERTO, "").ok();
  s.MLONG = 30;
  ListRequest req{'1', 0, 999, false};
  std::string empty;
  ASSERT_TRUE(PrintList(st().sh(), req, &empty).ok());
  const std::string bytes = ReadText(s.mem.MMEMPUERTO);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1B" "C") + char(30));
  // A page header on every printed page, a form feed between pages and one
  // at the end.
  const auto pages = std::count(bytes.begin(), bytes.end(), '\f');
  EXPECT_GE(pages, 2);
  size_t headers = 0;
  for (size_t at = bytes.find("\x0F\x0E"); at != std::string::npos; at = bytes.find("\x0F\x0E", at + 1))
    ++headers;
  EXPECT_EQ(headers, static_cast<size_t>(pages));
  EXPECT_EQ(bytes.back(), '\f');
  EXPECT_NE(bytes.find("P\xA0gina :  2"), std::string::npos);
}

// The PDF route: the pages the printer would get, one PDF page each, read
// back by pdftotext; the printer's commands are not printed.
TEST_F(ListsTest, PdfRouteHasThePrinterPages) {
  for (int f = 1; f <= 30; ++f) st().AddFamily(f, {{0, "FAMILIA " + std::to_string(f)}});
  Session& s = st().s();
  s.mem.MMEMIMPWIN = "P";
  s.mem.MMEMIMPRE = "+";  // no printer to test on this route
  s.mem.MMEMPDFDIR = dir_ + "/PDF";
  s.mem.MMEMPDFVER = "-";
  s.MLONG = 30;
  ListRequest req{'1', 0, 999, false};
  std::string empty;
  ASSERT_TRUE(PrintList(st().sh(), req, &empty).ok());
  const std::string pdf = dir_ + "/PDF/LISPENDI.pdf";
  ASSERT_TRUE(os::FileExists(pdf));
  EXPECT_FALSE(os::FileExists(dir_ + "/LISPENDI.TXT"));

  // The same list on the port, for its page count.
  s.mem.MMEMIMPWIN = "-";
  s.mem.MMEMIMPRE = "-";
  s.mem.MMEMPUERTO = dir_ + "/port.out";
  os::WriteWholeFile(s.mem.MMEMPUERTO, "").ok();
  ASSERT_TRUE(PrintList(st().sh(), req, &empty).ok());
  const std::string bytes = ReadText(s.mem.MMEMPUERTO);
  const auto port_pages = std::count(bytes.begin(), bytes.end(), '\f');

  auto tool = [](const std::string& cmd) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
  };
  const std::string info = tool("pdfinfo '" + pdf + "'");
  ASSERT_NE(info.find("Pages:"), std::string::npos);
  EXPECT_EQ(std::atoi(info.c_str() + info.find("Pages:") + 6), port_pages);
  // Blanks collapsed: the reader places words by position.
  std::string text;
  for (char c : tool("pdftotext -layout '" + pdf + "' -"))
    if (c != ' ' || text.empty() || text.back() != ' ') text += c;
  EXPECT_NE(text.find("4.1.- LISTADO DE DECLARACIONES INACABADAS"), std::string::npos) << text;
  EXPECT_NE(text.find(reinterpret_cast<const char*>(u8"Página : 2")), std::string::npos) << text;
  EXPECT_NE(text.find("FAMILIA 30"), std::string::npos);
}

TEST_F(ListsTest, PortNotReadyGivesUp) {
  Office();
  Session& s = st().s();
  s.mem.MMEMIMPWIN = "-";
  s.mem.MMEMIMPRE = "+";
  s.mem.MMEMPUERTO = dir_ + "/no/such/dir/lp0";
  s.MOPCION = "2";
  st().Keys({"<Enter>", "<Enter>", "-", " ", "x", "-"});
  ENTRALIS(st().sh());
  const std::string screen = st().con().Dump();
  EXPECT_NE(screen.find("IMPRESORA NO PREPARADA"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/LISPENDI.TXT"));
}

TEST_F(ListsTest, RangeDialogueRefusesAStartAboveTheEnd) {
  Office();
  Session& s = st().s();
  s.MOPCION = "1";
  // 200 .. 100 refused and the range asked again.
  st().Keys({"200", "100"});  // a full field ends by itself
  ENTRALIS(st().sh());
  EXPECT_EQ(st().At(10, 10, 22), "¡ LIMITES NO VALIDOS !");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/LISPENDI.TXT"));
  // Then 2 .. 2 in numeric order, accepted.
  s.MOPCION = "1";
  st().Keys({"200", "100", "2", "<Enter>", "2", "<Enter>", "-", " "});
  ENTRALIS(st().sh());
  auto lines = Lines(ReadText(dir_ + "/LISPENDI.TXT"));
  EXPECT_EQ(With(lines, "SIN ACABAR").size(), 1u);
  EXPECT_EQ(s.MOPCION, "1");
}

TEST_F(ListsTest, DataRequestAmountsAreTheComputedLiquidBase) {
  st().AddFamily(1, {{0, "PONS VIDAL ANA"}, {1, "PONS VIDAL ANA"}, {2, "ROS VIDAL LUIS"}});
  Set(1, 0, {{"ELEDECLAR", "C"}, {"DECLADNI", "00000000T"}});
  Set(1, 1, {{"ELEDECLAR", "C"}, {"DECLADNI", "00000001R"}});
  Set(1, 2, {{"ELEDECLAR", "C"}, {"DECLADNI", "00000002W"}});
  st().Work(1, 1, 30000_eur, 4000_eur);
  st().Work(1, 2, 12000_eur, 900_eur);
  st().AddFamily(2, {{0, "SOLA GIL MAR"}, {1, "SOLA GIL MAR"}});
  Set(2, 0, {{"ELEDECLAR", "I"}});
  Set(2, 1, {{"ELEDECLAR", "I"}, {"DECLADNI", "00000003A"}});
  st().Work(2, 1, 21000_eur, 2500_eur);

  // The figures the computation gives, read on their own.
  auto expected = [&](int family, int decl) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamily(st().areas(), family, &f).ok());
    Session& s = st().s();
    calc::ComputeIncomeReturn(s, f, decl, calc::CalcMode::kVector);
    return view::FormatAmount(s.A_LIQUI[33] - s.A_LIQUI[150]);
  };
  const std::string joint = expected(1, 0), single = expected(2, 1);
  ASSERT_NE(joint, single);

  auto lines = Print('8');
  auto conj = With(lines, "CONJUNTA");
  ASSERT_EQ(conj.size(), 1u);
  EXPECT_EQ(conj[0].substr(68, 11), joint);
  EXPECT_NE(conj[0].find("00000000T"), std::string::npos);
  // The spouses of the joint return are listed without an amount.
  auto luis = With(lines, "ROS VIDAL LUIS");
  ASSERT_EQ(luis.size(), 1u);
  EXPECT_LE(luis[0].size(), 64u);
  auto mar = With(lines, "SOLA GIL MAR");
  ASSERT_EQ(mar.size(), 1u);
  EXPECT_EQ(mar[0].substr(68, 11), single);
  EXPECT_NE(With(lines, "DECLARACIONES LISTADAS")[0].find("  2"), std::string::npos);
  // A separator after each family.
  EXPECT_EQ(With(lines, std::string(76, '-')).size(), 3u);  // the heads' rule and two families
}

}  // namespace
}  // namespace declarix::office
