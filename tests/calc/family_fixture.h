// A data directory with fresh empty tables, where a test builds families
// directly in LISTA18 and RENTA18 (head record, declarant records, items).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/money.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::calc::fixture {

// VALORn := amount.
using Values = std::initializer_list<std::pair<int, Money>>;

class DataDir {
 public:
  DataDir() {
    EXPECT_TRUE(store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
    EXPECT_TRUE(os::RenameFile(dir_.File("LISTA18.RES"), dir_.File("LISTA18.DBF")).ok());
    EXPECT_TRUE(os::RenameFile(dir_.File("RENTA18.RES"), dir_.File("RENTA18.DBF")).ok());
    EXPECT_TRUE(store::OpenPermanentTables(dir_.path(), areas_).ok());
  }
  ~DataDir() { IgnoreInCleanup(areas_.CloseAll()); }

  const std::string& path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  table::WorkAreas& areas() { return areas_; }
  // Writes everything out and closes the tables (before another reader opens them).
  void Close() { EXPECT_TRUE(areas_.CloseAll().ok()); }

  // A LISTA18 record: family, declarant and what `fill` puts in.
  void Person(int family, int decl, const std::function<void(table::Table&)>& fill = {}) {
    table::Table& t = Append(store::kAreaLista);
    Put(t.PutNumber("RENTANUM", family));
    Put(t.PutNumber("DECLANUM", decl));
    if (fill) fill(t);
    Put(t.Commit());
  }

  // A RENTA18 item of a section (and/or a wealth class).
  void Item(int family, int decl, const char* apartado, Values values,
            const std::string& texto = "", const char* clave = "  ", Money valor = Money()) {
    table::Table& t = Append(store::kAreaRenta);
    Put(t.PutNumber("RENTANUM", family));
    Put(t.PutNumber("DECLANUM", decl));
    Put(t.PutString("APARTADO", apartado));
    Put(t.PutString("CLAVE", clave));
    Put(t.PutString("TEXTO", texto));
    Put(t.PutNumber("VALOR", valor.cents()));
    for (const auto& [n, amount] : values) {
      Put(t.PutNumber(store::kRentaValorBase + n, amount.cents()));
    }
    Put(t.Commit());
  }

  // A wealth item (no income section).
  void Wealth(int family, int decl, const char* clave, Money valor, const std::string& texto = "") {
    Item(family, decl, "  ", {}, texto, clave, valor);
  }

  // Writes `text` over field `field` (1-based) of record `recno` of a
  // closed table file, as someone editing the file by hand.
  void Overwrite(const std::string& file, uint32_t recno, int field, const std::string& text) {
    std::FILE* fp = std::fopen(File(file).c_str(), "r+b");
    ASSERT_NE(fp, nullptr);
    unsigned char h[32];
    ASSERT_EQ(std::fread(h, 1, 32, fp), 32u);
    const long header = h[8] | (h[9] << 8);
    const long record = h[10] | (h[11] << 8);
    // Field descriptors: 32 bytes each from byte 32, width at byte 16.
    long offset = 1;
    for (int i = 1; i < field; ++i) {
      unsigned char d[32];
      ASSERT_EQ(std::fseek(fp, 32L * i, SEEK_SET), 0);
      ASSERT_EQ(std::fread(d, 1, 32, fp), 32u);
      offset += d[16];
    }
    ASSERT_EQ(std::fseek(fp, header + record * static_cast<long>(recno - 1) + offset, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), fp), text.size());
    std::fclose(fp);
  }

  static void Put(const Status& s) { EXPECT_TRUE(s.ok()) << s.ToString(); }
  static void Text(table::Table& t, table::FieldRef f, const std::string& v) {
    Put(t.PutString(f, v));
  }
  static void Amount(table::Table& t, table::FieldRef f, Money m) {
    Put(t.PutNumberScaled(f, 2, m.cents()));
  }
  static void Day(table::Table& t, table::FieldRef f, const std::string& yyyymmdd) {
    Put(t.PutDate(f, yyyymmdd));
  }

 private:
  table::Table& Append(int area) {
    areas_.Select(area);
    EXPECT_TRUE(table::ADDREC(areas_, 0).ok());
    return *areas_.Current();
  }

  declarix::testing::TempDir dir_;
  table::WorkAreas areas_;
};

}  // namespace declarix::calc::fixture
